// A card with questions and a source in headless Chromium: typed into, clicked into pane by pane, its panes
// dragged on the board and full screen, moved by its source bar, fed by an input method, and opened from texts
// and pane heights that are not as the editor writes them.
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';

const SHOTS = resolve(import.meta.dirname, '../../test-results/card-panes');

let session: BrowserSession;
let page: Page;
const pageErrors: string[] = [];

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}
type Row = { id: string; md: string; box: Box; metadata?: Record<string, unknown> };
type Card = { md: string; metadata: Record<string, unknown> };

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  session = await openPage();
  page = session.page;
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await openTestSurface(page, 'placeCards');
  await page.locator('.vellora-canvas').waitFor();
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

beforeEach(async () => {
  await page.keyboard.press('Escape');
  pageErrors.length = 0;
});

async function surface<T>(method: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ({ method, args }) => {
      const t = (window as unknown as { __tavikTest: Record<string, (...a: unknown[]) => unknown> }).__tavikTest;
      return t[method]!(...args) as T;
    },
    { method, args },
  );
}

const card = async (id: string) => (await surface<Record<string, Card>>('cards'))[id]!;
const placed = async (id: string) => (await surface<{ placements: Record<string, Box> }>('board')).placements[id]!;
const editing = async () => (await surface<{ editing: string | null }>('board')).editing;

const QS = 'qs-card';
const SOURCE = (body: string) => `<details open data-tavik="source">\n<summary>原文</summary>\n\n${body}\n\n</details>`;
const QS_MD = `# 問題集\n開場一段\n- [?] 第一題\n- [?] 第二題\n${SOURCE('原文第一行\n\n原文第二行')}`;

/** Places the card, changed since the box was loaded, and waits until its read layout has fitted its height. */
async function place(row: Row): Promise<void> {
  await page.keyboard.press('Escape');
  await surface('placeCards', [{ ...row, md: '' }]);
  await surface('editCard', row.id, row.md);
  await surface('setCamera', 0, 0, 1);
  await page.locator(`[data-card="${row.id}"]`).waitFor();
  await expect.poll(async () => (await placed(row.id)).height).not.toBe(row.box.height);
}

async function center(selector: string): Promise<{ x: number; y: number }> {
  const box = (await page.locator(selector).first().boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function clickOn(selector: string, clickCount = 1): Promise<void> {
  const { x, y } = await center(selector);
  await page.mouse.click(x, y, { clickCount });
}

async function drag(from: { x: number; y: number }, dx: number, dy: number): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
}

/** Ends editing, which writes the editor's text, and waits until the card is shown read-only again. */
async function leave(): Promise<void> {
  await page.keyboard.press('Escape');
  await expect.poll(editing).toBe(null);
}

describe('a question set with a source, made by typing', () => {
  it('takes a title, two questions and "/原文" with Enter, and the text typed after it lands in the source', async () => {
    const id = 'typed-card';
    await surface('placeCards', [{ id, md: '# ', box: { x: 100, y: 80, width: 420, height: 200 } }]);
    await surface('setCamera', 0, 0, 1);
    await clickOn(`[data-card="${id}"] [data-card-toolbar]`, 2);
    await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('問題集');
    await page.keyboard.press('Enter');
    for (const keys of ['- ', '[?] ', '第一題']) await page.keyboard.type(keys);
    await page.keyboard.press('Enter');
    await page.keyboard.type('第二題');
    await page.keyboard.press('Enter');
    await page.keyboard.type('/原文');
    await page.locator('.vellora-slash-menu').waitFor();
    await page.keyboard.press('Enter');
    await page.locator('[data-card-editor] .vellora-source').waitFor();
    await page.keyboard.type('出處');
    await leave();
    expect((await card(id)).md).toBe(`# 問題集\n- [?] 第一題\n- [?] 第二題\n${SOURCE('出處')}`);
    expect(pageErrors).toEqual([]);
  });
});

describe('clicking into a card that is not being edited', () => {
  it.each([
    ['the title', '.vellora-split-title h1', '# 問題集'],
    ['the notes', '.vellora-split-notes p', '開場一段'],
    ['a question', '.vellora-split-notes .vellora-question', '- [?] 第一題'],
    ['the source', '.vellora-source-body p', '原文第一行'],
  ])('puts the caret in %s where it was clicked, and the panes keep their sizes', async (_pane, target, line) => {
    await place({ id: QS, md: QS_MD, box: { x: 100, y: 80, width: 420, height: 400 } });
    const read = await placed(QS);
    const sourceTop = (await page.locator(`[data-card="${QS}"] .vellora-source-head`).boundingBox())!.y;
    await clickOn(`[data-card="${QS}"] ${target}`);
    await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
    await page.keyboard.type('X');
    // The same cells in the same places: the editor is laid out as the card was read.
    expect(Math.abs((await placed(QS)).height - read.height)).toBeLessThanOrEqual(1);
    const editSourceTop = (await page.locator('[data-card-editor] .vellora-source-head').boundingBox())!.y;
    expect(Math.abs(editSourceTop - sourceTop)).toBeLessThanOrEqual(1);
    await leave();
    const lines = (await card(QS)).md.split('\n').filter((l) => l.includes('X'));
    expect(lines).toHaveLength(1);
    expect(lines[0]!.replace('X', '')).toBe(line);
  });
});

describe('dragging the border between notes and pane', () => {
  it('on the board grows the notes and the card by the drag, and one undo puts both back', async () => {
    await place({ id: QS, md: QS_MD, box: { x: 100, y: 80, width: 420, height: 400 } });
    const before = await placed(QS);
    await clickOn(`[data-card="${QS}"] .vellora-split-notes p`);
    const head = '[data-card-editor] .vellora-source-head';
    await page.locator(head).waitFor();
    const notesH = await page.locator('[data-card-editor] [contenteditable="true"]').evaluate((e) => e.clientHeight);
    await drag(await center(head), 0, 100);
    await expect.poll(async () => (await card(QS)).metadata.notesPaneH).toBe(notesH + 100);
    expect(Math.abs((await placed(QS)).height - (before.height + 100))).toBeLessThanOrEqual(1);
    // The drag ends in a click on the head, which must not fold the source.
    expect(await page.locator('[data-card-editor] .vellora-source.is-collapsed').count()).toBe(0);
    await leave();
    await surface('undo');
    expect((await card(QS)).metadata.notesPaneH).toBeUndefined();
    expect((await placed(QS)).height).toBe(before.height);
  });

  it('in the full-screen view grows the source pane by a drag up and stores it on release', async () => {
    await place({ id: QS, md: QS_MD, box: { x: 100, y: 80, width: 420, height: 400 } });
    await clickOn(`[data-card="${QS}"] .vellora-split-notes p`);
    await page.locator(`[data-card="${QS}"] [aria-label="開啟為全螢幕"]`).click();
    const head = '.vellora-fullscreen [data-card-editor] .vellora-source-head';
    await page.locator(head).waitFor();
    const paneH = await page
      .locator('.vellora-fullscreen [data-card-editor] .vellora-source')
      .evaluate((e) => e.clientHeight);
    await drag(await center(head), 0, -100);
    await expect.poll(async () => (await card(QS)).metadata.sourcePaneH).toBe(paneH + 100);
    const grown = await page
      .locator('.vellora-fullscreen [data-card-editor] .vellora-source')
      .evaluate((e) => e.clientHeight);
    expect(grown).toBe(paneH + 100);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.vellora-fullscreen').count()).toBe(0);
  });
});

describe('a card edited full screen', () => {
  it('fits its board height to the text typed there', async () => {
    const id = 'flat-card';
    await page.keyboard.press('Escape');
    await surface('placeCards', [{ id, md: 'a', box: { x: 100, y: 80, width: 420, height: 121 } }]);
    await surface('setCamera', 0, 0, 1);
    await clickOn(`[data-card="${id}"]`, 2);
    await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
    await page.keyboard.press('Control+Enter');
    await page.locator('.vellora-fullscreen [data-card-editor] [contenteditable="true"]').waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('.vellora-fullscreen') != null);
    const start = (await placed(id)).height;
    await page.keyboard.press('Control+End');
    for (let i = 1; i <= 15; i++) {
      await page.keyboard.press('Enter');
      await page.keyboard.type(`第 ${i} 行`);
    }
    await expect.poll(async () => (await placed(id)).height).toBeGreaterThan(start + 300);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.vellora-fullscreen').count()).toBe(0);
    expect((await card(id)).md.split('\n')).toHaveLength(16);
  });
});

describe('a card that is not being edited, dragged by its source bar', () => {
  it('moves without folding its source or changing its height', async () => {
    await place({ id: QS, md: QS_MD, box: { x: 100, y: 80, width: 420, height: 400 } });
    const before = await placed(QS);
    await drag(await center(`[data-card="${QS}"] .vellora-source-head`), 150, 40);
    await expect.poll(async () => (await placed(QS)).x).toBe(before.x + 150);
    expect(await page.locator(`[data-card="${QS}"] details.vellora-source[open]`).count()).toBe(1);
    expect((await placed(QS)).height).toBe(before.height);
    expect(await editing()).toBe(null);
  });
});

describe('text committed by an input method', () => {
  it.each([
    ['「', '「」', null],
    ['（', '（）', null],
    ['/', '/', '.vellora-slash-menu'],
    ['@', '@', '.vellora-cardref-menu'],
  ])('%s goes through pairing and the menus as a typed one', async (committed, written, menu) => {
    const id = 'ime-card';
    await place({ id, md: '# t\n\nx', box: { x: 100, y: 80, width: 420, height: 300 } });
    await clickOn(`[data-card="${id}"] .vellora-split-notes p`, 2);
    await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
    await page.keyboard.press('Control+End');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: committed, selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: committed });
    if (menu) {
      await page.locator(menu).waitFor();
      await page.keyboard.press('Escape');
    }
    await page.keyboard.press('Control+s');
    expect((await card(id)).md).toBe(`# t\n\nx${written}`);
  });
});

describe('pictures of a card with questions and a source', () => {
  it('keeps the card painted, read and edited, in light and dark', async () => {
    for (const theme of ['light', 'dark'] as const) {
      await surface('setThemePref', theme);
      await expect.poll(() => page.locator('html').getAttribute('data-theme')).toBe(theme);
      await place({ id: QS, md: QS_MD, box: { x: 100, y: 80, width: 420, height: 400 } });
      const frame = { ...(await placed(QS)), x: 80, y: 60 };
      const clip = { x: frame.x, y: frame.y, width: frame.width + 40, height: frame.height + 40 };
      await surface('holdLiveCards', true);
      await expect.poll(() => page.locator(`[data-card="${QS}"]`).count()).toBe(0);
      await page.screenshot({ path: resolve(SHOTS, `question-source-painted-${theme}.png`), clip });
      await surface('holdLiveCards', false);
      await page.locator(`[data-card="${QS}"] .vellora-source-body p`).first().waitFor();
      await page.screenshot({ path: resolve(SHOTS, `question-source-read-${theme}.png`), clip });
      await clickOn(`[data-card="${QS}"] .vellora-source-body p`);
      await page.locator('[data-card-editor] .vellora-source').waitFor();
      await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
      await page.screenshot({ path: resolve(SHOTS, `question-source-edited-${theme}.png`), clip });
      await leave();
    }
    await surface('setThemePref', 'light');
  });
});

describe('texts and pane heights the editor does not write itself', () => {
  it.each<[string, string, Record<string, unknown>?]>([
    [
      'an unclosed source block',
      `# 標題\n- 筆記\n<details open data-tavik="source">\n<summary>原文</summary>\n\n沒有收尾的原文`,
    ],
    ['two source blocks', `# 標題\n- 筆記\n${SOURCE('第一段原文')}\n${SOURCE('第二段原文')}`],
    [
      'a question set inside a toggle',
      '# 標題\n<details open>\n<summary>摺疊</summary>\n\n- [?] 藏著的問題\n\n</details>',
    ],
    ['a source pane of 0 and notes of 100,000', QS_MD, { sourcePaneH: 0, notesPaneH: 100_000 }],
    ['a source pane of 100,000 and notes of 0', QS_MD, { sourcePaneH: 100_000, notesPaneH: 0 }],
  ])('opens, edits and saves %s without losing a word', async (_case, md, metadata) => {
    const id = 'odd-card';
    await page.keyboard.press('Escape');
    await surface('placeCards', [{ id, md: '', box: { x: 100, y: 80, width: 420, height: 400 }, metadata }]);
    await surface('editCard', id, md);
    await surface('setCamera', 0, 0, 1);
    await expect.poll(async () => (await placed(id)).height).not.toBe(400);
    // However high the card has grown, its middle is brought to the middle of the view, where cards are live.
    const fitted = await placed(id);
    await surface('setCamera', 0, 400 - (fitted.y + fitted.height / 2), 1);
    await page.locator(`[data-card="${id}"]`).waitFor();
    // On its title when the card fits the view, else at its middle.
    await page.mouse.dblclick(fitted.x + fitted.width / 2, Math.max(400 - fitted.height / 2 + 40, 60));
    await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('加');
    await leave();
    const written = (await card(id)).md;
    const words = md.match(/[\p{Script=Han}]+/gu)!;
    for (const word of words) expect(written.replace('加', '')).toContain(word);
    expect(written).toContain('加');
    expect(pageErrors).toEqual([]);
  });
});
