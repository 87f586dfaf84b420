// The left panel, the context menus, the selection menu and the version dialog, used with Chromium's
// own mouse and keys on the production build.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BoardReading, TestBox } from '../../src/app/startup/testSurface';
import type { Card } from '../../src/store/types';
import { cardFile, FAKE_DATA, fakeFile, startWithFakeHost } from './fakeHost';
import { installTestSurface, openPage, pageUrl, stopPreviewServer, type BrowserSession } from './harness';

let session: BrowserSession;
let page: Page;

type Surface = {
  loadBox(box: TestBox): void;
  select(ids: string[]): void;
  cards(): Record<string, Card>;
  board(): BoardReading;
  setCamera(x: number, y: number, z: number): void;
  undo(): void;
};

/** Runs the function in the page with the test surface; it may use no names from this file. */
const surface = <T>(fn: (t: Surface, arg: never) => T, arg?: unknown): Promise<T> =>
  page.evaluate(`(${fn.toString()})(window.__tavikTest, ${JSON.stringify(arg ?? null)})`) as Promise<T>;

const card = (id: string, md: string, extra: Partial<Card> = {}): Card => ({
  id,
  md,
  metadata: {},
  createdAt: 1,
  updatedAt: 1,
  ...extra,
});
const box = (id: string, x: number, y: number) => ({ cardId: id, x, y, width: 300, height: 200 });

const VERSIONED = 'versioned';
const VERSION_DIR = `${FAKE_DATA}/.versions/${VERSIONED}`;

beforeAll(async () => {
  session = await openPage();
  page = session.page;
  await page.setViewportSize({ width: 1280, height: 800 });
  page.setDefaultTimeout(8_000);
  page.on('pageerror', (e) => console.error('pageerror', e.message));
  await installTestSurface(page);
  await startWithFakeHost(page, {
    [`${FAKE_DATA}/${VERSIONED}.md`]: cardFile(VERSIONED, 'now text here'),
    [`${VERSION_DIR}/1000.md`]: cardFile(VERSIONED, 'old'),
    [`${VERSION_DIR}/2000.md`]: '',
  });
  await page.goto(pageUrl());
  await page.waitForFunction(() => 'loadBox' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
  await page.locator('.vellora-canvas').waitFor();
  await page.evaluate('window.__tavikTest.startupWritten()');
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

async function load(b: TestBox): Promise<void> {
  await page.keyboard.press('Escape');
  if (await page.locator('.vellora-sidebar-close').count()) await page.locator('.vellora-sidebar-close').click();
  await surface((t, a: TestBox) => {
    t.loadBox(a);
    t.setCamera(0, 0, 1);
  }, b);
}

async function liveCards(...ids: string[]): Promise<void> {
  for (const id of ids) await page.locator(`[data-card="${id}"]`).waitFor();
}

describe('context menus', () => {
  it('card menu keeps open on a colour pick; over a selection it is the selection menu', async () => {
    await load({
      cards: [card('a', '# A'), card('b', '# B'), card('c', '# C'), card('d', '# D')],
      placements: [box('a', 100, 100), box('b', 450, 100), box('c', 800, 100), box('d', 100, 450)],
    });
    // Live cards open their own menu; a right press on a painted one opens the board's.
    await liveCards('a', 'd');
    await page.mouse.click(200, 200, { button: 'right' });
    const menu = page.locator('.vellora-context-menu');
    await menu.getByText('卡片色彩').waitFor();
    await menu.locator('.vellora-color-swatch[title="苔綠"]').click();
    await expect.poll(() => surface((t) => t.cards().a?.metadata.color)).toBe('#6f9066');
    expect(await menu.locator('.vellora-color-swatch.is-active').getAttribute('title')).toBe('苔綠');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });

    await surface((t) => t.select(['a', 'b', 'c']));
    await page.mouse.click(500, 200, { button: 'right' });
    await menu.getByText('選中 3 張卡').waitFor();
    await page.keyboard.press('Escape');
    await page.mouse.click(200, 550, { button: 'right' });
    await menu.getByText('卡片資訊').waitFor();
    await page.keyboard.press('Escape');
  });

  it('board menu outside a section, section menu inside it', async () => {
    await load({
      cards: [],
      sections: [{ id: 's', label: '群組', x: 600, y: 400, width: 400, height: 300, color: '#8b5a71', createdAt: 1 }],
    });
    await page.mouse.click(200, 600, { button: 'right' });
    await page.locator('.vellora-canvas-menu').getByText('新卡片').waitFor();
    await page.keyboard.press('Escape');
    await page.mouse.click(800, 600, { button: 'right' });
    await page.locator('.vellora-canvas-menu').getByText('編輯群組…').waitFor();
    await page.keyboard.press('Escape');
  });

  it('a wikilink cannot be reversed; a manual link swaps its ends and keeps its id', async () => {
    const links = [
      { id: 'w', fromId: 'a', toId: 'b', type: 'wikilink' as const, createdAt: 1 },
      { id: 'm', fromId: 'c', toId: 'd', type: 'manual' as const, createdAt: 1 },
    ];
    await load({
      cards: ['a', 'b', 'c', 'd'].map((id) => card(id, id)),
      placements: [box('a', 100, 100), box('b', 700, 100), box('c', 100, 450), box('d', 700, 450)],
      links,
    });
    const linkMenu = page.locator('.vellora-link-menu');
    await page.locator('[data-link="w"] path').first().dispatchEvent('contextmenu', { clientX: 550, clientY: 200 });
    expect(await linkMenu.getByRole('menuitem', { name: '反轉方向' }).isDisabled()).toBe(true);
    await page.keyboard.press('Escape');
    await page.locator('[data-link="m"] path').first().dispatchEvent('contextmenu', { clientX: 550, clientY: 550 });
    await linkMenu.getByRole('menuitem', { name: '反轉方向' }).click();
    const m = (await surface((t) => t.board().links)).find((l) => l.id === 'm');
    expect(m).toMatchObject({ fromId: 'd', toId: 'c' });
  });

  it('Escape on a menu leaves the left panel open; the next Escape closes the panel', async () => {
    await load({ cards: [card('a', '# A')], placements: [box('a', 500, 100)] });
    await page.locator('.vellora-toolbar-lead button').first().click();
    await page.locator('.vellora-left-sidebar').waitFor();
    await liveCards('a');
    await page.mouse.click(600, 200, { button: 'right' });
    await page.locator('.vellora-context-menu').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.vellora-context-menu').waitFor({ state: 'detached' });
    expect(await page.locator('.vellora-left-sidebar').count()).toBe(1);
    await page.keyboard.press('Escape');
    await page.locator('.vellora-left-sidebar').waitFor({ state: 'detached' });
  });
});

describe('card library', () => {
  it('shows 200 of 450 matches, more on demand, 200 again after typing; a placed card changes group', async () => {
    const cards = Array.from({ length: 450 }, (_, i) => card(`m${i}`, `# match ${i}`, { updatedAt: i }));
    await load({ cards: [...cards, card('other', '# zzz', { updatedAt: 10_000 })] });
    await page.locator('.vellora-toolbar-lead button').first().click();
    await page.locator('.vellora-sidebar-tab', { hasText: '所有卡片' }).click();
    await page.locator('.vellora-library-search').fill('match');
    const more = page.locator('.vellora-library-more-btn');
    await more.getByText('顯示更多(還有 250 張)').waitFor();
    await more.click();
    await more.getByText('顯示更多(還有 50 張)').waitFor();
    await page.locator('.vellora-library-search').fill('matc');
    await more.getByText('顯示更多(還有 250 張)').waitFor();
    await page.locator('.vellora-library-search').fill('');
    const tiles = await page.locator('.vellora-library-tile').count();
    expect(tiles).toBeGreaterThan(0);
    expect(tiles).toBeLessThan(200);
    // A new search starts at the top of the list.
    const first = page.locator('.vellora-library-tile').first();
    expect(await first.getAttribute('data-card-id')).toBe('other');
    await surface((t) => {
      const c = t.cards();
      t.loadBox({ cards: Object.values(c), placements: [{ cardId: 'other', x: 0, y: 0, width: 300, height: 200 }] });
    });
    // The next recomputation of the list moves it to the placed group at the end.
    await page.locator('.vellora-library-tab', { hasText: '板上 (1)' }).waitFor();
    expect(await page.locator('.vellora-library-tile').first().getAttribute('data-card-id')).not.toBe('other');
    await page.keyboard.press('Escape');
  });

  it('drags the selected unplaced tiles; a placed tile does not drag', async () => {
    await load({
      cards: [card('u1', '# one', { updatedAt: 3 }), card('u2', '# two', { updatedAt: 2 }), card('p', '# placed')],
      placements: [box('p', -2000, -2000)],
    });
    await page.locator('.vellora-toolbar-lead button').first().click();
    await page.locator('.vellora-sidebar-tab', { hasText: '所有卡片' }).click();
    for (const id of ['u1', 'u2', 'p']) {
      await page.locator(`.vellora-library-tile[data-card-id="${id}"]`).click({ modifiers: ['Control'] });
    }
    await page.locator('.vellora-library-selbar-count', { hasText: '已選 3 張' }).waitFor();
    await page.locator('.vellora-library-tile[data-card-id="u1"]').dragTo(page.locator('.vellora-canvas'), {
      targetPosition: { x: 900, y: 400 },
    });
    const placed = () => surface((t) => Object.keys(t.board().placements).sort());
    await expect.poll(placed).toEqual(['p', 'u1', 'u2']);
    const draggable = await page.locator('.vellora-library-tile[data-card-id="p"]').getAttribute('draggable');
    expect(draggable).toBe('false');
    await page.keyboard.press('Escape');
  });

  it('drops a deleted card from the selection count', async () => {
    await load({ cards: ['x', 'y', 'z'].map((id) => card(id, `# ${id}`)) });
    await page.locator('.vellora-toolbar-lead button').first().click();
    await page.locator('.vellora-sidebar-tab', { hasText: '所有卡片' }).click();
    for (const id of ['x', 'y', 'z']) {
      await page.locator(`.vellora-library-tile[data-card-id="${id}"]`).click({ modifiers: ['Control'] });
    }
    const count = page.locator('.vellora-library-selbar-count');
    await count.getByText('已選 3 張').waitFor();
    await surface((t) => {
      const { x, z } = t.cards();
      t.loadBox({ cards: [x!, z!] });
    });
    await count.getByText('已選 2 張').waitFor();
    await page.keyboard.press('Escape');
  });
});

describe('batch tag', () => {
  it('tags three cards in one undo step and refuses a name with a space', async () => {
    await load({
      cards: ['a', 'b', 'c'].map((id) => card(id, `# ${id}`)),
      placements: [box('a', 100, 100), box('b', 450, 100), box('c', 800, 100)],
    });
    await surface((t) => t.select(['a', 'b', 'c']));
    const field = page.locator('.vellora-mst-input');
    const openMenu = async () => {
      await page.mouse.click(200, 200, { button: 'right' });
      await field.waitFor();
    };
    await openMenu();
    await field.fill('a b');
    await field.press('Enter');
    await page.locator('.vellora-toast', { hasText: '標籤名稱只能用中文、英文、數字、_ 和 -' }).waitFor();
    expect(await field.isVisible()).toBe(true);
    expect(await surface((t) => t.board().history.length)).toBe(0);
    await field.fill('##  idea ');
    await field.press('Enter');
    await field.waitFor({ state: 'detached' });
    const tags = await surface((t) => Object.values(t.cards()).map((c) => c.metadata.tags));
    expect(tags).toEqual([['idea'], ['idea'], ['idea']]);

    await page.locator('.vellora-toolbar-lead button').first().click();
    await page.locator('.vellora-sidebar-tab', { hasText: '標籤' }).click();
    await page.locator('.vellora-tag-row[data-tag="idea"] .vellora-tag-row-count', { hasText: '3' }).waitFor();
    await surface((t) => t.undo());
    const after = await surface((t) => Object.values(t.cards()).map((c) => c.metadata.tags ?? []));
    expect(after).toEqual([[], [], []]);
    await page.keyboard.press('Escape');
  });
});

describe('version restore', () => {
  async function openVersions(md: string): Promise<void> {
    await load({
      cards: [card(VERSIONED, md, { updatedAt: 5 })],
      placements: [box(VERSIONED, 100, 100)],
    });
    await liveCards(VERSIONED);
    await page.mouse.click(200, 200, { button: 'right' });
    await page.locator('.vellora-context-menu').getByText('卡片資訊').click();
    await page.locator('.vellora-card-info-section-head', { hasText: /版本紀錄 \(\d+\)/ }).click();
    await page.locator('.vellora-versions-item').first().waitFor();
  }

  it('shows the difference, restores, keeps the old text as a version, and undo brings it back', async () => {
    await openVersions('now text here');
    expect(await page.locator('.vellora-versions-item').count()).toBe(1);
    expect(await page.locator('.vellora-versions-meta').textContent()).toBe('比現在少 8 字');
    await page.getByRole('button', { name: '還原這一版' }).click();
    await page.locator('.vellora-versions-panel').waitFor({ state: 'detached' });
    const textNow = () => surface((t, id: string) => t.cards()[id]?.md, VERSIONED);
    expect(await textNow()).toBe('old');
    const kept = await page.evaluate(
      (dir) =>
        [...(globalThis as unknown as { __fakeFiles: Map<string, string> }).__fakeFiles.entries()]
          .filter(([p]) => p.startsWith(dir))
          .map(([, text]) => text),
      VERSION_DIR,
    );
    expect(kept.some((text) => text.endsWith('now text here'))).toBe(true);
    await surface((t) => t.undo());
    expect(await textNow()).toBe('now text here');
  });

  it('a failing version write stops the restore with a message', async () => {
    await page.evaluate(() => {
      const host = (globalThis as unknown as { __TAVIK__: { invoke: (c: string, a: { path?: string }) => unknown } })
        .__TAVIK__;
      const invoke = host.invoke;
      // The real host rejects with its plain error text, not an Error.
      host.invoke = (cmd, args) =>
        cmd === 'fs.write_text_file' && args.path?.includes('/.versions/')
          ? // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
            Promise.reject('write failed: disk full')
          : invoke(cmd, args);
    });
    await openVersions('changed text');
    await page.locator('.vellora-versions-item').first().click();
    await page.getByRole('button', { name: '還原這一版' }).click();
    await page.locator('.vellora-toast.is-error', { hasText: '還原' }).waitFor();
    expect(await surface((t, id: string) => t.cards()[id]?.md, VERSIONED)).toBe('changed text');
    expect(await page.getByRole('button', { name: '還原這一版' }).isEnabled()).toBe(true);
    expect(await fakeFile(page, `${VERSION_DIR}/1000.md`)).not.toBeNull();
  });
});

describe('section editor', () => {
  it('keeps the label on Escape and a picked colour on cancel, renames on Enter, deletes in one undo step', async () => {
    await load({
      cards: [],
      sections: [{ id: 's', label: '群組', x: 600, y: 400, width: 400, height: 300, color: '#8b5a71', createdAt: 1 }],
    });
    const editor = page.locator('.vellora-section-editor');
    const field = editor.locator('.vellora-section-editor-input');
    const open = async () => {
      // Away from the toasts at the bottom centre.
      await page.mouse.click(950, 470, { button: 'right' });
      await page.locator('.vellora-canvas-menu').getByText('編輯群組…').click();
      await field.waitFor();
    };
    const section = () => surface((t) => t.board().sections.find((s) => s.id === 's') ?? null);

    await open();
    const focus = await field.evaluate((el: HTMLInputElement) => [document.activeElement === el, el.selectionEnd]);
    expect(focus).toEqual([true, 2]);
    expect(await field.evaluate((el: HTMLInputElement) => el.selectionStart)).toBe(0);
    await field.fill('改過');
    await field.press('Escape');
    await editor.waitFor({ state: 'detached' });
    expect((await section())?.label).toBe('群組');

    await open();
    await editor.getByTitle('天藍').click();
    expect((await section())?.color).toBe('#3aa6ff');
    await editor.getByRole('button', { name: '取消' }).click();
    await editor.waitFor({ state: 'detached' });
    expect((await section())?.color).toBe('#3aa6ff');

    await open();
    await field.fill('  新名稱  ');
    await field.press('Enter');
    await editor.waitFor({ state: 'detached' });
    expect((await section())?.label).toBe('新名稱');
    expect(await surface((t) => t.board().history.length)).toBe(0);

    await open();
    await editor.getByRole('button', { name: '刪除' }).click();
    await page.locator('.vellora-toast', { hasText: '已刪除群組(框內卡片還在)' }).waitFor();
    expect(await section()).toBeNull();
    await surface((t) => t.undo());
    expect((await section())?.label).toBe('新名稱');

    // The section going away under the open editor closes it.
    await open();
    await surface((t) => t.loadBox({ cards: [] }));
    await editor.waitFor({ state: 'detached' });
  });
});

describe('tag picker', () => {
  it('filters, toggles and creates tags from the keyboard, refuses a bad name, and pushes no undo step', async () => {
    await load({
      cards: [
        card('a', '# 讀書筆記', { metadata: { tags: ['P-Idea'] } }),
        card('b', '# b', { metadata: { tags: ['p-work'] } }),
      ],
      placements: [box('a', 100, 100), box('b', 500, 100)],
    });
    await page.locator('[data-card="a"]').click({ button: 'right' });
    await page.locator('.vellora-context-menu').getByText('卡片資訊').click();
    await page.locator('.vellora-card-info-manage-tags').click();
    const picker = page.locator('.vellora-tag-picker');
    const field = picker.locator('.vellora-tag-picker-input');
    await field.waitFor();
    expect(await page.locator('.vellora-card-info-panel').count()).toBe(0);
    expect(await picker.locator('.vellora-tag-picker-cardtitle').textContent()).toBe('讀書筆記');
    // A tag the card has is marked by the check icon, written here as "✓".
    const items = () =>
      picker
        .locator('.vellora-tag-picker-item')
        .evaluateAll((rows) =>
          rows.map((row) => row.textContent + (row.querySelector('.vellora-tag-picker-on') ? '✓' : '')),
        );
    const tags = () => surface((t) => t.cards().a?.metadata.tags);

    // Another case of an existing tag offers that tag, not a new one.
    await field.fill('P-IDEA');
    await expect.poll(items).toEqual(['#P-Idea✓']);
    await field.fill('p-wo');
    await field.press('Enter');
    await expect.poll(tags).toEqual(['P-Idea', 'p-work']);
    await field.fill('#p-new');
    await expect.poll(items).toEqual(['建立 “p-new”']);
    await field.press('Enter');
    await expect.poll(tags).toEqual(['P-Idea', 'p-work', 'p-new']);
    expect(await field.inputValue()).toBe('');
    // An earlier test's toast of the same text may still be up on a slow run: this one must be new.
    const refused = page.locator('.vellora-toast.is-error', { hasText: '標籤名稱只能用中文、英文、數字、_ 和 -' });
    await refused.waitFor({ state: 'detached' });
    await field.fill('a b');
    await field.press('Enter');
    await refused.waitFor();
    expect(await tags()).toEqual(['P-Idea', 'p-work', 'p-new']);

    // The arrows stop at the ends; Enter toggles the active tag off.
    await field.fill('p-');
    await expect.poll(items).toEqual(['#P-Idea✓', '#p-new✓', '#p-work✓', '建立 “p-”']);
    const active = picker.locator('.vellora-tag-picker-item.is-active');
    for (let i = 0; i < 5; i++) await field.press('ArrowDown');
    expect(await active.textContent()).toBe('建立 “p-”');
    await field.press('ArrowUp');
    await field.press('Enter');
    await expect.poll(tags).toEqual(['P-Idea', 'p-new']);
    for (let i = 0; i < 5; i++) await field.press('ArrowUp');
    expect(await active.textContent()).toBe('#P-Idea');
    expect(await active.locator('.vellora-tag-picker-on').count()).toBe(1);
    await field.press('ArrowDown');
    await field.press('Enter');
    // The created tag was registered: off every card, it is still offered.
    await expect.poll(items).toEqual(['#P-Idea✓', '#p-new', '#p-work', '建立 “p-”']);
    expect(await surface((t) => t.board().history.length)).toBe(0);

    await page.keyboard.press('Escape');
    await picker.waitFor({ state: 'detached' });
  });
});

describe('fit to content', () => {
  async function fit(id: string): Promise<number | undefined> {
    const before = await surface((t) => t.board().history.length);
    await page.locator(`[data-card="${id}"]`).click({ button: 'right' });
    await page.locator('.vellora-context-menu').getByText('貼合內容').click();
    await expect.poll(() => surface((t) => t.board().history.length)).toBe(before + 1);
    return surface((t, cardId: string) => t.board().placements[cardId]?.height, id);
  }

  it('grows a long card to at most 1,200 and shrinks a short one to its text, the same on a second fit', async () => {
    await load({
      cards: [card('long', Array.from({ length: 120 }, (_, i) => `line ${i}`).join('\n\n')), card('short', 'x')],
      placements: [box('long', 100, 100), box('short', 500, 100)],
    });
    expect(await fit('long')).toBe(1200);
    const short = await fit('short');
    expect(short).toBeLessThan(200);
    expect(short).toBeGreaterThanOrEqual(80);
    expect(await fit('short')).toBe(short);
    const history = await surface((t) => t.board().history);
    expect(history[1]).toMatchObject({ kind: 'resizeCard', before: { height: 200 } });
    await surface((t) => {
      t.undo();
      t.undo();
    });
    expect(await surface((t) => t.board().placements.short?.height)).toBe(200);
  });
});

describe('right sidebar', () => {
  it('follows the edited card and lists every link, not those of a section; its tag tab expands a tag', async () => {
    await load({
      cards: [
        card('A', '# Alpha\n\n[[B]]', { metadata: { tags: ['t1'] } }),
        card('B', '# Beta', { metadata: { tags: ['t1', 't2'] } }),
      ],
      placements: [box('A', 100, 100), box('B', 600, 100)],
      sections: [{ id: 'S', label: '群組', x: 100, y: 450, width: 300, height: 200, color: '#8b5a71', createdAt: 1 }],
      links: [
        { id: 'm', fromId: 'A', toId: 'B', type: 'manual', createdAt: 1 },
        { id: 'w', fromId: 'A', toId: 'B', type: 'wikilink', createdAt: 1 },
        { id: 's', fromId: 'S', toId: 'B', fromKind: 'section', type: 'manual', createdAt: 1 },
      ],
    });
    const sidebar = page.locator('.vellora-sidebar');
    await page.keyboard.press('Control+\\');
    await sidebar.getByText('點一張卡片進入編輯,這裡會顯示連結').waitFor();
    await sidebar.locator('.vellora-sidebar-close').click();
    await sidebar.waitFor({ state: 'detached' });

    await page.locator('[data-card="B"]').dblclick();
    await expect.poll(() => surface((t) => t.board().editing)).toBe('B');
    await page.keyboard.press('Control+\\');
    const rows = sidebar.locator('.vellora-sidebar-item');
    await expect.poll(() => rows.allTextContents()).toEqual(['Alpha', 'Alpha']);
    await rows.first().click();
    await expect.poll(() => surface((t) => t.board().editing)).toBe('A');
    await sidebar.getByText('沒有卡片連到這張').waitFor();
    await sidebar.getByRole('button', { name: '連出去' }).click();
    await expect.poll(() => rows.allTextContents()).toEqual(['Beta', 'Beta']);

    await sidebar.getByRole('button', { name: '標籤' }).click();
    const tagRows = sidebar.locator('.vellora-sidebar-tag-header');
    await expect.poll(() => tagRows.allTextContents()).toEqual(['#t1(2)', '#t2(1)']);
    await tagRows.first().click();
    await expect
      .poll(() => sidebar.locator('.vellora-sidebar-tag-cards .vellora-sidebar-item').allTextContents())
      .toEqual(['Alpha', 'Beta']);

    // A press on the dimmed overlay outside the panel closes it.
    await page.mouse.click(40, 760);
    await sidebar.waitFor({ state: 'detached' });
  });
});
