// The AI engine in the real program: the endpoint table through the host's HTTP client, fake
// claude and codex tools in the test home, and the endpoint key in a private keyring.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { AiOutcome } from '../../src/ai/testing/aiTestSurface';
import { installFakeTools } from './fakeTools';
import { NOT_LOGGED_IN } from '../../src/ai/cliErrors';
import { caseCall, caseMismatch, ENDPOINT_CASES } from '../../src/ai/testing/endpointCases';
import { startFakeEndpoint, type FakeEndpoint } from '../../src/ai/testing/fakeEndpoint';
import { freshProfile, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const IN_DBUS_SESSION = resolve(import.meta.dirname, '../../host/src/services/tests/in_dbus_session.sh');

const suite = desktopSuite();
let profile: Profile;
let program: RunningProgram;
let endpoint: FakeEndpoint;

const J = JSON.stringify;
const ai = <T>(body: string) => program.evaluate<T>(`const ai = window.__tavikTest.ai; ${body}`);

async function start(name: string, call: string, prompt = '') {
  await ai(`ai.start(${J(name)}, ${J(call)}, ${J(prompt)}); return null;`);
}
const outcome = (name: string) => ai<AiOutcome | null>(`return ai.outcome(${J(name)});`);
const settled = (name: string) =>
  waitFor(
    () => outcome(name),
    (o) => o !== null,
    30_000,
  ) as Promise<AiOutcome>;
let runs = 0;
async function run(call: string, prompt = ''): Promise<AiOutcome> {
  const name = `run-${(runs += 1)}`;
  await start(name, call, prompt);
  return settled(name);
}

const keyringData = () => join(profile.home, '.local/share');

function startProgram() {
  return suite.launch({
    profile,
    wrap: (command) => [IN_DBUS_SESSION, 'env', `HOME=${profile.home}`, ...command],
  });
}

beforeAll(async () => {
  profile = await freshProfile();
  await installFakeTools(profile.home);
  endpoint = await startFakeEndpoint();
  process.env.TAVIK_KEYRING_DATA = keyringData();
  program = await startProgram();
  await program.startupWritten();
});

afterAll(async () => {
  await endpoint?.close();
  delete process.env.TAVIK_KEYRING_DATA;
});

async function configure(base: string, key = 'sk-test', model = 'fake-model') {
  const address = base.trim() === '' ? base : endpoint.origin + base;
  await ai(
    `ai.update(${J({ provider: 'openai', openaiBaseUrl: address, openaiApiKey: key, openaiModel: model })}); return null;`,
  );
}

describe('the OpenAI-compatible bridge through the host', () => {
  it('answers the endpoint table as the browser fetch does', async () => {
    const failures: string[] = [];
    for (const c of ENDPOINT_CASES) {
      await configure(c.base, c.key, c.model);
      const { call, prompt } = caseCall(c);
      const mismatch = caseMismatch(c, await run(call, prompt));
      if (mismatch) failures.push(mismatch);
    }
    expect(failures).toEqual([]);
  });

  it('refuses addresses outside its scope and keeps the key from other origins', async () => {
    const port = new URL(endpoint.origin).port;
    await configure('/v1');
    for (const base of [`http://127.0.0.2:${port}/v1`, 'http://nas.lan.invalid/v1']) {
      await ai(`ai.update(${J({ openaiBaseUrl: base })}); return null;`);
      expect((await run('askOpenAi', 'plain')).error).toMatch(/^不允許連線到這個網址/);
    }
    // Nobody listens on port 9: the host client's reason, inside a sentence and without its own prefix.
    await ai(`ai.update(${J({ openaiBaseUrl: 'http://127.0.0.1:9/v1' })}); return null;`);
    expect((await run('askOpenAi', 'plain')).error).toMatch(
      /^連不上端點 127\.0\.0\.1:9:(?!request to).+。請檢查網路連線與 Base URL。$/,
    );
    endpoint.authorizations.length = 0;
    await configure('/redirect/v1');
    expect((await run('askOpenAi', 'plain')).answer).toBe('你好,世界');
    expect(endpoint.authorizations.map((a) => a.authorization)).toEqual(['Bearer sk-test', null]);
  });

  it('closes the transfer of every stopped request: 70 stalled ones in a row all start', async () => {
    await configure('/v1');
    const before = endpoint.stalledClosed();
    for (let i = 0; i < 70; i += 1) {
      const seen = endpoint.authorizations.length;
      await start(`stall-${i}`, 'askOpenAi', '#stall');
      await waitFor(
        async () => endpoint.authorizations.length,
        (n) => n > seen,
      );
      await ai(`ai.stop(${J(`stall-${i}`)}); return null;`);
      expect((await settled(`stall-${i}`)).error).toBeDefined();
    }
    expect(
      await waitFor(
        async () => endpoint.stalledClosed() - before,
        (n) => n === 70,
      ),
    ).toBe(70);
  });
});

async function script(name: string, body: string) {
  await writeFile(join(profile.home, name), body);
}

const agent = (text: string) => J({ type: 'item.completed', item: { type: 'agent_message', text } });

describe('the command-line tools through askAi', () => {
  it.each([
    [
      'claude streams its output',
      'claude-cli',
      `printf '第一'; until [ -e "$0.go" ]; do sleep 0.02; done; printf '段\\n'`,
      { answer: '第一段', pieces: ['第一', '段\n'] },
    ],
    [
      'codex lines cut across writes',
      'codex-cli',
      `printf '%s' '${agent('甲').slice(0, 30)}'; sleep 0.3; printf '%s\\n' '${agent('甲').slice(30)}'; echo '${agent('乙')}'`,
      { answer: '甲乙', pieces: ['甲', '乙'] },
    ],
    [
      'codex failing after a message',
      'codex-cli',
      `echo '${agent('部分')}'; echo '${J({ type: 'turn.failed', error: { message: 'stream disconnected' } })}'`,
      { error: 'codex 回報錯誤:stream disconnected', pieces: ['部分'] },
    ],
    [
      "claude's own not-logged-in text on its output",
      'claude-cli',
      `echo 'Not logged in · Please run /login'; exit 1`,
      { error: NOT_LOGGED_IN.claude },
    ],
    [
      "codex's own not-logged-in text with its backtrace",
      'codex-cli',
      `printf 'Error: Not logged in\\n\\nStack backtrace:\\n   0: <unknown>\\n   1: <unknown>\\n' >&2; exit 1`,
      { error: NOT_LOGGED_IN.codex },
    ],
    [
      'a failing tool: its last line before the backtrace',
      'codex-cli',
      `printf 'Error: unexpected status 502 Bad Gateway\\n\\nStack backtrace:\\n   0: <unknown>\\n' >&2; exit 1`,
      { error: 'codex 執行失敗(結束碼 1):Error: unexpected status 502 Bad Gateway' },
    ],
    [
      'a short rate-limit answer',
      'claude-cli',
      `echo 'Rate limit reached for claude'`,
      { errorName: 'AiUsageLimitError' },
    ],
  ])('%s', async (_name, provider, body, expected) => {
    const name = `tool-${(runs += 1)}.sh`;
    await script(name, body);
    await ai(`ai.update(${J({ provider })}); return null;`);
    const runName = `run-${(runs += 1)}`;
    await start(runName, 'askAi', name);
    // A gated script ($0 is its own path) writes its next piece only once the first has reached the page.
    if (body.includes('$0.go')) {
      await waitFor(
        () => ai<string[]>(`return ai.pieces(${J(runName)});`),
        (pieces) => pieces.length > 0,
      );
      await writeFile(join(profile.home, `${name}.go`), '');
    }
    expect(await settled(runName)).toMatchObject(expected);
  });

  it('reports a tool that cannot start its runtime', async () => {
    await script('noruntime.sh', `echo '/usr/bin/env: node: No such file or directory' >&2; exit 127`);
    await ai(`ai.update(${J({ provider: 'claude-cli' })}); return null;`);
    const got = await run('askAi', 'noruntime.sh');
    expect(got.error).toContain('127');
    expect(got.error).toContain('node');
  });

  it('stops a run at once with "已取消" and ends the tool with its children', async () => {
    await script(
      'tree.sh',
      `sleep 1000 & echo $! >> "$HOME/tree.pids"\necho $$ >> "$HOME/tree.pids"\necho started\nwait\n`,
    );
    await ai(`ai.update(${J({ provider: 'claude-cli' })}); return null;`);
    await start('tree', 'askAi', 'tree.sh');
    const pidFile = join(profile.home, 'tree.pids');
    await waitFor(
      async () => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim().split('\n').length === 2,
      Boolean,
    );
    await ai(`ai.stop('tree'); return null;`);
    expect(await settled('tree')).toMatchObject({ error: '已取消' });
    const pids = readFileSync(pidFile, 'utf8').trim().split('\n').map(Number);
    const alive = (pid: number) => {
      try {
        return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
      } catch {
        return false;
      }
    };
    expect(
      await waitFor(
        async () => pids.filter(alive),
        (left) => left.length === 0,
      ),
    ).toEqual([]);
  });

  it('reports a connection test answered with blanks', async () => {
    await script('請只回覆兩個字:「成功」', `printf '  \\n'`);
    expect(await run('testClaude')).toMatchObject({ answer: '(連上了,但沒回內容)' });
  });
});

describe('the endpoint key in the keyring', () => {
  const KEY = 'sk-e2e-鑰匙-9f8e7d';

  function filesHolding(text: string): string[] {
    try {
      return execFileSync('grep', ['-rlF', text, profile.home], { encoding: 'utf8' })
        .trim()
        .split('\n')
        .filter(Boolean);
    } catch {
      return []; // grep found nothing
    }
  }

  // Three starts of the program: the deadline only catches a hang on a busy machine.
  it('stores the last of fast keystrokes, reads it after a restart, deletes it when cleared, and writes it to no file', async () => {
    await ai(`
      for (let i = 1; i <= ${KEY.length}; i++) ai.update({ openaiApiKey: ${J(KEY)}.slice(0, i) });
      await ai.keyWritesSettled();
      return null;`);
    expect(await ai(`return await window.__TAVIK__.invoke('read_endpoint_key');`)).toBe(KEY);

    await program.stop();
    program = await startProgram();
    await program.startupWritten();
    expect(
      await waitFor(
        () => ai<{ key: string }>('return ai.keyState();'),
        (s) => s.key === KEY,
      ),
    ).toMatchObject({ key: KEY, error: null });
    expect(filesHolding(KEY)).toEqual([]);

    await ai(`ai.update({ openaiApiKey: '' }); await ai.keyWritesSettled(); return null;`);
    await program.stop();
    program = await startProgram();
    await program.startupWritten();
    expect(await ai(`return await window.__TAVIK__.invoke('read_endpoint_key');`)).toBeNull();
    expect(await ai<{ key: string }>('return ai.keyState();')).toMatchObject({ key: '' });
    expect(filesHolding(KEY)).toEqual([]);
  }, 180_000);
});
