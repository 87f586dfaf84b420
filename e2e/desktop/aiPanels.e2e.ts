// The assistant panel and voice input in the real program: an answer through the host's HTTP client and
// one through the claude tool, Ctrl+Shift+M pressed on X's keyboard recording WebKit's fake microphone
// into a new card, video capture refused, and a program without a capture device telling so.
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installFakeTools } from './fakeTools';
import { startFakeEndpoint, type FakeEndpoint } from '../../src/ai/testing/fakeEndpoint';
import { NOT_LOGGED_IN } from '../../src/ai/cliErrors';
import { freshProfile, screenshotWindow, topLevelWindows, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const IN_DBUS_SESSION = resolve(import.meta.dirname, '../../host/src/services/tests/in_dbus_session.sh');
const execFileAsync = promisify(execFile);
const J = JSON.stringify;
const CARD = 'a1b2c3d4-0000-4000-8000-000000000001';
const SHOTS = resolve(import.meta.dirname, '../../test-results/ai-panels');

const suite = desktopSuite();
let profile: Profile;
let endpoint: FakeEndpoint;

function startProgram(env: Record<string, string> = {}) {
  return suite.launch({
    profile,
    env: { TAVIK_KEYRING_DATA: `${profile.home}/.local/share`, ...env },
    wrap: (command) => [IN_DBUS_SESSION, 'env', `HOME=${profile.home}`, ...command],
  });
}

const t = <T>(program: RunningProgram, body: string) => program.evaluate<T>(`const t = window.__tavikTest; ${body}`);

async function useEndpoint(program: RunningProgram, model: string) {
  const settings = {
    provider: 'openai',
    openaiBaseUrl: `${endpoint.origin}/v1`,
    openaiApiKey: 'sk-test',
    openaiModel: model,
  };
  await t(program, `t.ai.update(${J(settings)}); await t.ai.keyWritesSettled(); return null;`);
}

beforeAll(async () => {
  profile = await freshProfile();
  await installFakeTools(profile.home, ['claude']);
  endpoint = await startFakeEndpoint();
});

afterAll(async () => {
  await endpoint?.close();
});

describe('with the fake microphone', () => {
  let program: RunningProgram;
  beforeAll(async () => {
    program = await startProgram();
    await program.startupWritten();
  });
  afterAll(async () => {
    await program?.stop();
  });

  /** Asks about the card in a fresh conversation; gives the answer's text once it has finished. */
  async function askInPanel(question: string, shot?: string) {
    await t(
      program,
      `t.placeCards([{ id: ${J(CARD)}, md: '# Card', box: { x: 0, y: 0, width: 300, height: 200 } }]); t.aiPanels.askAboutCard(${J(CARD)}); return null;`,
    );
    await waitFor(
      () => t<boolean>(program, `return !!document.querySelector('.vellora-ai-panel-newconv');`),
      (ok) => ok,
    );
    await t(
      program,
      `document.querySelector('.vellora-ai-panel-newconv').click();
       await new Promise((r) => requestAnimationFrame(r));
       const box = document.querySelector('.vellora-ai-panel-input');
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, ${J(question)});
       box.dispatchEvent(new Event('input', { bubbles: true }));
       await new Promise((r) => requestAnimationFrame(r));
       box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
       return null;`,
    );
    const answer = await waitFor(
      () =>
        t<{ text: string; streaming: boolean }>(
          program,
          `const body = document.querySelector('.vellora-askai-msg.is-assistant .vellora-askai-msg-body');
           return { text: body?.textContent ?? '', streaming: !!body?.querySelector('.vellora-askai-cursor, .vellora-askai-thinking') };`,
        ),
      (got) => got.text !== '' && !got.streaming,
      20_000,
    );
    if (shot) await screenshotWindow(suite.display, join(SHOTS, shot));
    await t(program, `document.querySelector('.vellora-ai-panel-collapse').click(); return null;`);
    return answer.text;
  }

  it('answers a question in the panel through the host client', async () => {
    await useEndpoint(program, 'plain');
    expect(await askInPanel('hello')).toContain('你好,世界');
  });

  it('answers a question in the panel through the claude tool', async () => {
    await t(program, `t.ai.update({ provider: 'claude-cli' }); return null;`);
    // The prompt's last line is "Assistant:", so that is the script the fake tool runs.
    await writeFile(join(profile.home, 'Assistant:'), `printf '第一'; sleep 0.3; printf '段 **粗**'`);
    expect(await askInPanel('hello')).toBe('第一段 粗');
  });

  it("tells in the panel that claude is not logged in, under the tool's own line", async () => {
    await t(program, `t.ai.update({ provider: 'claude-cli' }); return null;`);
    await writeFile(join(profile.home, 'Assistant:'), `echo 'Not logged in · Please run /login'; exit 1`);
    expect(await askInPanel('hello', 'not-logged-in.png')).toBe(
      `Not logged in · Please run /login${NOT_LOGGED_IN.claude}`,
    );
  });

  it('records from Ctrl+Shift+M with no editor open into a new card', async () => {
    await t(program, `t.placeCards([]); t.aiPanels.voiceSettings({ voicePolish: false }); return null;`);
    const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
    const xdotool = (...args: string[]) =>
      execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });
    await xdotool('windowfocus', '--sync', window?.id ?? '');
    const press = () => xdotool('key', 'ctrl+shift+m');
    await press();
    await waitFor(
      () => t<string>(program, `return t.aiPanels.voicePhase();`),
      (phase) => phase === 'recording',
      20_000,
    );
    await waitFor(
      () => t<string>(program, `return document.querySelector('.vellora-voice-time')?.textContent ?? '';`),
      (time) => time === '0:01',
      20_000,
    );
    await press();
    await waitFor(
      () => t<string>(program, `return t.aiPanels.voicePhase();`),
      (phase) => phase === 'idle',
      30_000,
    );
    const told = await t<string[]>(program, `return t.aiPanels.toasts();`);
    const upload = endpoint.transcriptions.at(-1);
    expect(told).toEqual([]);
    expect(upload?.parts.slice(0, 2)).toEqual(['file', 'model']);
    const ids = await t<string[]>(program, `return t.cardIds();`);
    expect(ids).toHaveLength(1);
    const md = await t<string>(program, `return t.cardMd(${J(ids[0])});`);
    expect(md).toMatch(new RegExp(`^# \\n${upload?.fileName.replace('.', '\\.')} \\d+ whisper-1 zh$`));
  });

  it('refuses a video capture', async () => {
    const refused = await t<string>(
      program,
      `try { const s = await navigator.mediaDevices.getUserMedia({ video: true }); s.getTracks().forEach((k) => k.stop()); return 'granted'; } catch (e) { return e.name; }`,
    );
    expect(refused).toBe('NotAllowedError');
  });
});

describe('without a capture device', () => {
  it('tells that the microphone cannot be opened and stays idle', async () => {
    const program = await startProgram({ TAVIK_TEST_NO_MOCK_CAPTURE: '1' });
    try {
      await program.startupWritten();
      await t(program, `await t.aiPanels.startVoice(null); return null;`);
      expect(await t<string>(program, `return t.aiPanels.voicePhase();`)).toBe('idle');
      const toasts = await t<string[]>(program, `return t.aiPanels.toasts();`);
      expect(toasts.at(-1)).toMatch(/^(開不了麥克風:|沒有麥克風權限)/);
    } finally {
      await program.stop();
    }
  });
});
