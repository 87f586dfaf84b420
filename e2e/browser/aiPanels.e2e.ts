// The assistant panel, summary cards, link suggestions, the provider settings page and voice input in
// headless Chromium, answered by the fake OpenAI-compatible endpoint; the microphone is Chromium's
// fake device playing a sentence spoken by espeak-ng.
import { execFileSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeEndpoint, type FakeEndpoint } from '../../src/ai/testing/fakeEndpoint';
import type { TestCardRow, TestSurface as Surface } from '../../src/app/startup/testSurface';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';

const OUT = resolve(import.meta.dirname, '../../test-results/ai-panels');
const SPEECH = join(OUT, 'speech.wav');

const S = 'a1b2c3d4-0000-4000-8000-000000000001';
const R = 'e5f6a7b8-0000-4000-8000-000000000002';
const SOURCE_BLOCK = '<details open data-tavik="source">\n<summary>原文</summary>\n\n</details>';
const CARDS: TestCardRow[] = [
  {
    id: S,
    md: `# Source card on photosynthesis\n- \n${SOURCE_BLOCK}`,
    box: { x: 100, y: 100, width: 300, height: 200 },
  },
  { id: R, md: '# Photosynthesis light\nplants and light', box: { x: 600, y: 300, width: 300, height: 200 } },
];

let endpoint: FakeEndpoint;
let session: BrowserSession;
let page: Page;

const surface = <T>(run: (t: Surface, arg: unknown) => T, arg?: unknown) =>
  page.evaluate(
    ([source, a]) =>
      new Function('t', 'a', `return (${source})(t, a)`)(
        (window as never as { __tavikTest: Surface }).__tavikTest,
        a,
      ) as T,
    [run.toString(), arg] as const,
  );

/** The endpoint with the given model, whose name picks the fake's answer. */
const useModel = (model: string, base = '/v1') =>
  surface((t, a) => t.ai.update(a as Record<string, string>), {
    provider: 'openai',
    openaiBaseUrl: endpoint.origin + base,
    openaiApiKey: 'sk-test',
    openaiModel: model,
  });

const toasts = () => surface((t) => t.aiPanels.toasts());
const panel = () => page.locator('.vellora-ai-panel');

async function ask(question: string) {
  await page.locator('.vellora-ai-panel-input').fill(question);
  await page.locator('.vellora-ai-panel-input').press('Control+Enter');
}

beforeAll(async () => {
  await mkdir(OUT, { recursive: true });
  execFileSync('espeak-ng', ['-v', 'en', '-w', SPEECH, 'Remember to water the plants tomorrow morning.']);
  endpoint = await startFakeEndpoint();
  session = await openPage([
    '--use-fake-device-for-media-stream',
    '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${SPEECH}`,
    '--autoplay-policy=no-user-gesture-required',
  ]);
  page = session.page;
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write', 'microphone']);
  await openTestSurface(page, 'aiPanels');
  await page.locator('.vellora-canvas').waitFor();
});

afterAll(async () => {
  await session?.close();
  await endpoint?.close();
  stopPreviewServer();
});

describe('the assistant panel', () => {
  it('streams, stops, answers with citations and saves the third answer as a linked card', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('drip');
    await surface((t, id) => t.aiPanels.askAboutCard(id as string), S);
    await expect
      .poll(() => panel().locator('.vellora-ai-panel-header').textContent())
      .toContain('AI 助理 · # Source card');

    await ask('photosynthesis first');
    await panel().locator('.vellora-askai-cursor').waitFor();
    await page.screenshot({ path: join(OUT, 'streaming.png') });
    await panel().locator('.vellora-ai-panel-send[title="停止生成"]').click();
    await expect.poll(() => panel().locator('.vellora-askai-error').textContent()).toBe('已取消');
    expect(await panel().locator('.vellora-askai-error-inline').textContent()).toBe('已取消');

    await useModel('plain');
    await ask('photosynthesis second');
    await expect
      .poll(() => panel().locator('.vellora-askai-msg.is-assistant').nth(1).textContent())
      .toContain('你好,世界');
    const history = endpoint.prompts.at(-1) ?? '';
    expect(history).toContain('User: photosynthesis first');
    expect(history).not.toContain('Assistant: 字');

    await useModel('cite');
    await ask('photosynthesis third');
    const third = panel().locator('.vellora-askai-msg.is-assistant').nth(2);
    await third.locator('.vellora-askai-cite-chip').waitFor();
    expect(await third.locator('.vellora-askai-cite-chip').textContent()).toBe('[e5f6a7] Photosynthesis light');
    await page.screenshot({ path: join(OUT, 'answers.png') });

    await third.getByText('複製', { exact: true }).click();
    await expect.poll(() => third.getByText('已複製', { exact: true }).count()).toBe(1);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(`見 [[${R}]]。`);

    const before = await surface((t) => t.board().history.length);
    await third.getByText('存成卡片').click();
    const board = await surface((t) => t.board());
    const saved = Object.values(board.placements).find((p) => p.cardId !== S && p.cardId !== R);
    expect(saved).toMatchObject({ x: 520, y: 180, width: 480, height: 320 });
    expect(board.links.map((l) => l.id).sort()).toEqual(
      [`ai_${R}_${saved?.cardId}`, `ai_${S}_${saved?.cardId}`].sort(),
    );
    expect(board.history.length).toBe(before + 1);
    expect(await surface((t, id) => t.cardMd(id as string), saved?.cardId)).toBe(`見 [[${R}]]。`);
    await surface((t) => t.undo());
    expect(await surface((t, id) => t.cardMd(id as string), saved?.cardId)).toBeNull();
  });

  it('changes scope by chips, keeps a card scope through Ctrl+Shift+L and closes by collapsing', async () => {
    await surface((t, ids) => t.aiPanels.askAboutCards(ids as string[]), [S, R]);
    await expect.poll(() => panel().locator('.vellora-ai-panel-header').textContent()).toContain('AI 助理 · 2 張卡');
    expect(await panel().locator('.vellora-askai-empty').textContent()).toBe('問 AI 關於這 2 張卡片的任何問題。');
    await panel().locator('.vellora-ai-panel-ref-remove').first().click();
    await expect.poll(() => panel().locator('.vellora-ai-panel-header').textContent()).toBe('AI 助理');
    expect(await panel().locator('.vellora-askai-msg').count()).toBe(0);

    await surface((t, id) => t.aiPanels.askAboutCard(id as string), S);
    await expect.poll(() => panel().locator('.vellora-askai-msg').count()).toBeGreaterThan(0);
    await page.keyboard.press('Control+Shift+L');
    expect(await panel().count()).toBe(1);
    await panel().locator('.vellora-ai-panel-collapse').click();
    await expect.poll(() => panel().count()).toBe(0);
  });
});

describe('summary cards', () => {
  it('makes a card above the selection, refuses a blank answer, and undoes and redoes with the same ids', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('blank');
    await surface((t, ids) => t.aiPanels.summarize(ids as string[]), [S, R]);
    expect((await toasts()).at(-1)).toContain('AI 摘要沒有完成');
    expect(Object.keys((await surface((t) => t.board())).placements)).toHaveLength(2);

    await useModel('plain');
    await surface((t, ids) => t.aiPanels.summarize(ids as string[]), [S, R]);
    expect((await toasts()).slice(-2)).toEqual(['AI 摘要 2 張卡中…', '已生成摘要卡']);
    const board = await surface((t) => t.board());
    const summary = Object.values(board.placements).find((p) => p.cardId !== S && p.cardId !== R);
    // Placed 320 × 220 above the selection; it opens in the editor, which fits its height to the text at once.
    const place = { x: 340, y: -200, width: 320 };
    expect(summary).toMatchObject(place);
    expect(board.editing).toBe(summary?.cardId);
    expect(board.links.map((l) => l.id).sort()).toEqual(
      [`ai_${R}_${summary?.cardId}`, `ai_${S}_${summary?.cardId}`].sort(),
    );
    await surface((t) => t.undo());
    expect((await surface((t) => t.board())).links).toEqual([]);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Control+Shift+Z');
    const redone = await surface((t) => t.board());
    expect(redone.placements[summary?.cardId ?? '']).toMatchObject(place);
    expect(redone.links.map((l) => l.id).sort()).toEqual(board.links.map((l) => l.id).sort());
  });
});

describe('link suggestions', () => {
  it('writes the picks before the source block as one-line bullets', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('picks');
    await surface((t, id) => t.aiPanels.suggestLinks(id as string), S);
    const item = page.locator('.vellora-link-suggest-item');
    await item.first().waitFor();
    expect(await item.locator('.vellora-link-suggest-reason').textContent()).toBe('理由 e5f6a7 第二行');
    await page.screenshot({ path: join(OUT, 'suggestions.png') });
    await page.getByText('建立 1 個 @ 引用').click();
    await expect
      .poll(() => surface((t, id) => t.cardMd(id as string), S))
      .toBe(`# Source card on photosynthesis\n- ⤷ [[${R}]]:理由 e5f6a7 第二行\n${SOURCE_BLOCK}`);
    expect(await toasts()).toContain('已在筆記裡加上 1 個 @ 引用');
    expect((await surface((t) => t.board())).links.some((l) => l.fromId === S && l.toId === R)).toBe(true);
  });

  it('applies the picks to a card being edited, keeping what was typed', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('picks');
    await surface((t) => t.setCamera(0, 0, 1));
    const box = await page.locator(`[data-card="${S}"]`).boundingBox();
    await page.mouse.dblclick((box?.x ?? 0) + 150, (box?.y ?? 0) + 170);
    await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('New ');
    await surface((t, id) => t.aiPanels.suggestLinks(id as string), S);
    await page.locator('.vellora-link-suggest-item').first().waitFor();
    await page.getByText('建立 1 個 @ 引用').click();
    await expect
      .poll(() => surface((t, id) => t.cardMd(id as string), S))
      .toMatch(
        new RegExp(
          `^# New Source card on photosynthesis\\n- ⤷ \\[\\[${R}\\]\\]:理由 e5f6a7 第二行\\n<details open data-tavik="source">`,
        ),
      );
    expect(await surface((t) => t.board().editing)).toBeNull();
  });

  it('drops the answer of a panel closed while loading', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('picks');
    const asked = endpoint.prompts.length;
    const run = surface((t, id) => t.aiPanels.suggestLinks(id as string), S);
    await page.locator('.vellora-link-suggest').waitFor();
    await page.keyboard.press('Escape');
    await run;
    expect(endpoint.prompts.length).toBe(asked + 1);
    expect(await page.locator('.vellora-link-suggest').count()).toBe(0);
  });
});

describe('the provider settings page', () => {
  it('marks the local preset, lists models, hides them after a failed fetch and says the CLI is desktop-only', async () => {
    await page.locator('[aria-label="設定"]').click();
    await page.getByText('AI 供應商', { exact: true }).first().click();
    await page.getByText('Claude Code').click();
    await page.getByText('瀏覽器版沒有 CLI 可測,請用桌面版').waitFor();
    expect(await page.getByRole('button', { name: /測試連線/ }).isDisabled()).toBe(true);

    await page.getByText('自訂 API').click();
    const base = page.getByLabel('Base URL');
    await base.fill('http://localhost:11434/v1');
    await page.getByText('API Key(key 隨便填)').waitFor();
    expect(await page.locator('.vellora-settings-chip.is-active').textContent()).toBe('Ollama(本機)');

    await base.fill(`${endpoint.origin}/plain`);
    await page.getByText('抓取模型清單').click();
    await page.getByText('端點目前提供 3 個模型,點一下帶入').waitFor();
    await page.screenshot({ path: join(OUT, 'settings.png') });
    // 100,000 models: only the rows in view are drawn, and the last one can be scrolled to and picked.
    await base.fill(`${endpoint.origin}/many`);
    await page.getByText('抓取模型清單').click();
    await page.getByText('端點目前提供 100000 個模型,點一下帶入').waitFor();
    expect(await page.locator('.vellora-ai-model-row').count()).toBeLessThan(30);
    await page.locator('.vellora-ai-model-list').evaluate((list) => (list.scrollTop = list.scrollHeight));
    await page.locator('.vellora-ai-model-row', { hasText: /^model-99999$/ }).click();
    expect(await page.getByLabel(/^模型名稱/).inputValue()).toBe('model-99999');
    expect(await page.locator('.vellora-ai-model-row').count()).toBeLessThan(30);

    await base.fill(`${endpoint.origin}/html`);
    await page.getByText('抓取模型清單').click();
    const failure = page.locator('.vellora-ai-settings-result', { hasText: '失敗:' });
    await failure.waitFor();
    expect(await failure.textContent()).toBe(
      '失敗:端點回了網頁「Sign in & continue」,不是 API 的回答,讀不出模型清單:' +
        '請確認 Base URL 指向 OpenAI 相容的 API(通常以 /v1 結尾),或手動填型號。',
    );
    expect(await page.getByText('端點目前提供').count()).toBe(0);

    await base.fill(`${endpoint.origin}/v1`);
    await page.getByLabel(/^API Key/).fill('sk-test');
    await page.getByLabel(/^模型名稱/).fill('long-reply');
    await page.getByRole('button', { name: /測試連線/ }).click();
    await page.locator('.vellora-ai-settings-result', { hasText: '連線成功' }).waitFor();
    // Cut to 60 code units, one fewer where the cut would split the emoji.
    expect(await page.locator('.vellora-ai-settings-result', { hasText: '連線成功' }).textContent()).toBe(
      `連線成功,模型回覆:「${'a'.repeat(59)}」`,
    );
    await page.getByLabel('專有名詞表').fill('Tavik');
    await page.keyboard.press('Escape');
  });
});

describe('voice input', () => {
  it('records the fake microphone and uploads file, model, language and prompt in order', async () => {
    await surface((t, rows) => t.placeCards(rows as TestCardRow[]), CARDS);
    await useModel('plain');
    await surface((t) => t.aiPanels.startVoice(null));
    await page.locator('.vellora-voice-hud').waitFor();
    await expect.poll(() => page.locator('.vellora-voice-time').textContent(), { timeout: 10_000 }).toBe('0:01');
    await expect
      .poll(() =>
        page.locator('.vellora-voice-meter-fill').evaluate((el) => parseFloat((el as HTMLElement).style.width)),
      )
      .toBeGreaterThan(4);
    await page.screenshot({ path: join(OUT, 'recording.png') });
    await page.getByText('停止並轉文字').click();
    await expect.poll(() => surface((t) => t.aiPanels.voicePhase())).toBe('idle');
    expect(endpoint.transcriptions.at(-1)).toEqual({
      parts: ['file', 'model', 'language', 'prompt'],
      fileName: 'speech.webm',
    });
    // The fake echoes the upload, and tidying by the "plain" model answers its greeting.
    const made = Object.keys((await surface((t) => t.board())).placements).find((id) => id !== S && id !== R);
    expect(await surface((t, id) => t.cardMd(id as string), made)).toBe('# \n你好,世界');
  });

  it('"丟掉" sends nothing and ends the microphone track', async () => {
    await page.evaluate(() => {
      const devices = navigator.mediaDevices;
      const open = devices.getUserMedia.bind(devices);
      const w = window as unknown as { openedTracks: MediaStreamTrack[] };
      w.openedTracks = [];
      devices.getUserMedia = async (constraints) => {
        const stream = await open(constraints);
        w.openedTracks.push(...stream.getTracks());
        return stream;
      };
    });
    const uploads = endpoint.transcriptions.length;
    const cards = Object.keys((await surface((t) => t.board())).placements).length;
    await surface((t) => t.aiPanels.startVoice(null));
    await page.locator('.vellora-voice-hud').getByText('丟掉').click();
    await expect.poll(() => surface((t) => t.aiPanels.voicePhase())).toBe('idle');
    const states = await page.evaluate(() =>
      (window as unknown as { openedTracks: MediaStreamTrack[] }).openedTracks.map((track) => track.readyState),
    );
    expect(states.length).toBeGreaterThan(0);
    expect(states.every((state) => state === 'ended')).toBe(true);
    expect(endpoint.transcriptions.length).toBe(uploads);
    expect(Object.keys((await surface((t) => t.board())).placements)).toHaveLength(cards);
  });

  it('refuses a recording under 600 ms without sending it', async () => {
    const uploads = endpoint.transcriptions.length;
    // Started and stopped within one task, far below the shortest recording sent.
    await page.evaluate(async () => {
      const t = (window as never as { __tavikTest: Surface }).__tavikTest;
      await t.aiPanels.startVoice(null);
      while (!document.querySelector('.vellora-voice-btn.is-primary')) await new Promise((r) => setTimeout(r, 5));
      (document.querySelector('.vellora-voice-btn.is-primary') as HTMLButtonElement).click();
    });
    await expect.poll(() => surface((t) => t.aiPanels.voicePhase())).toBe('idle');
    expect((await toasts()).at(-1)).toBe('錄太短了,沒收到東西');
    expect(endpoint.transcriptions.length).toBe(uploads);
  });

  it.each([
    [
      'a 401 with a long body',
      '/unauthorized/v1',
      `轉錄失敗(401):${'拒'.repeat(200)}。API Key 被拒絕,請到「設定 → AI 供應商」檢查 API Key。`,
    ],
    [
      'a route the endpoint does not have',
      '/no-route/v1',
      '轉錄失敗(404):網頁「Sign in & continue」。這個端點沒有語音轉文字(/audio/transcriptions),請改用有提供的服務,例如 OpenAI 或 Groq。',
    ],
    ['an empty text', '/empty-text/v1', '轉錄回來是空的——可能整段沒收到聲音'],
  ])('tells the failure of %s and makes no card', async (_name, base, told) => {
    await useModel('plain', base);
    const cards = Object.keys((await surface((t) => t.board())).placements).length;
    await surface((t) => t.aiPanels.startVoice(null));
    await expect.poll(() => page.locator('.vellora-voice-time').textContent(), { timeout: 10_000 }).toBe('0:01');
    await page.getByText('停止並轉文字').click();
    await expect.poll(() => surface((t) => t.aiPanels.voicePhase())).toBe('idle');
    expect((await toasts()).at(-1)).toBe(told);
    expect(Object.keys((await surface((t) => t.board())).placements)).toHaveLength(cards);
  });

  it('tells how to allow the microphone when it is not granted', async () => {
    // A browser that grants nothing by itself: its request is refused as the user's "block" would be.
    const refusing = await openPage(['--use-fake-device-for-media-stream', '--deny-permission-prompts']);
    try {
      const other = refusing.page;
      await openTestSurface(other, 'aiPanels');
      const outcome = await other.evaluate(async () => {
        const t = (window as never as { __tavikTest: Surface }).__tavikTest;
        t.ai.update({ openaiBaseUrl: 'http://127.0.0.1:9/v1', openaiApiKey: 'sk-test' });
        await t.aiPanels.startVoice(null);
        return { phase: t.aiPanels.voicePhase(), told: t.aiPanels.toasts().at(-1) };
      });
      expect(outcome).toEqual({ phase: 'idle', told: '沒有麥克風權限:到系統設定把Tavik的麥克風打開,再試一次' });
    } finally {
      await refusing.close();
    }
  });
});
