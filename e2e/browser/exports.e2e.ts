// Exports and the import dialog in headless Chromium, on Vite's development server so the test can
// reach the page's own modules: pictures and PDFs read back, zip entry names, and a folder import.
import { mkdtemp, readFile, rm, mkdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { decode } from 'fast-png';
import JSZip from 'jszip';
import type { Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openBrowser, type BrowserSession } from './harness';

const ROOT = resolve(import.meta.dirname, '../..');
// Its own cache, outside the shared install, removed after the file.
const CACHE_DIR = join(tmpdir(), `tavik-vite-${process.pid}`);
let server: ViteDevServer;
let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  server = await createServer({
    root: ROOT,
    logLevel: 'error',
    // The late-loaded libraries are bundled up front so their first import does not make the server
    // re-bundle and reload the page.
    cacheDir: CACHE_DIR,
    optimizeDeps: { include: ['jszip', 'jspdf', 'html-to-image'] },
    server: { port: 0, hmr: false },
  });
  await server.listen();
  session = await openBrowser({ deviceScaleFactor: 2 });
  page = session.page;
  await page.goto(server.resolvedUrls!.local[0]!);
  await page.locator('#vellora-canvas-root').waitFor();
});
afterAll(async () => {
  await session?.close();
  await server?.close();
  await rm(CACHE_DIR, { recursive: true, force: true });
});

/** Runs an async function body in the page, where `load(path)` imports one of its modules. */
function inPage<T>(body: string, arg: unknown = null): Promise<T> {
  // Written as text: the test runner would rewrite a dynamic import inside a function it compiles.
  return page.evaluate(`(async (arg, load) => { ${body} })(${JSON.stringify(arg)}, (p) => import(p))`);
}

/** Lays out cards on the board through the page's own store, at heights the board keeps as they are. */
async function placeCards(cards: Array<{ id: string; md: string; width: number; height: number; x?: number }>) {
  await inPage(
    `const { useCardStore } = await load('/src/store/cardStore.ts');
     useCardStore.getState().hydrate(
       arg.map(({ id, md }) => ({ id, md, metadata: { manualHeight: true }, createdAt: 1, updatedAt: 1 })),
       arg.map(({ id, width, height, x }) => ({ cardId: id, x: x ?? 0, y: 0, width, height })),
     );`,
    cards,
  );
}

/** Runs an export in the page and answers its result and the bytes of the download it offered. */
async function download(run: string): Promise<{ result: unknown; name: string; bytes: Buffer }> {
  const [offered, result] = await Promise.all([
    page.waitForEvent('download'),
    inPage(`const m = await load('/src/persistence/cardExports.ts'); return ${run};`),
  ]);
  return { result, name: offered.suggestedFilename(), bytes: await readFile((await offered.path())!) };
}

const TEXT = '# 匯出測試\n\n這張卡的文字要出現在圖上。#標籤 [[abc]]\n\n' + '很長的一行'.repeat(20);

describe('card pictures', () => {
  it('draws one card at pixel ratio 2 as the page shows the same element', async () => {
    await placeCards([{ id: 'card-one', md: TEXT, width: 480, height: 320 }]);
    const { result, name, bytes } = await download("m.exportCardsAsPng(['card-one'])");
    expect(result).toEqual({ ok: true, count: 1 });
    expect(name).toBe('#_匯出測試-card-one.png');
    await mkdir(join(ROOT, '.tmp'), { recursive: true });
    await writeFile(join(ROOT, '.tmp/card-picture.png'), bytes);
    const picture = decode(bytes);
    expect([picture.width, picture.height]).toEqual([960, 640]);

    // The same element, laid out on screen and captured by the browser itself.
    await inPage(
      `const { renderCardOffscreen } = await load('/src/persistence/cardPicture.ts');
       const { useCardStore } = await load('/src/store/cardStore.ts');
       const s = useCardStore.getState();
       const element = renderCardOffscreen(s.cards.get('card-one'), s.placements.get('card-one'));
       element.id = 'export-twin';
       element.style.left = '0px';
       element.style.zIndex = '100000';`,
    );
    const shot = await page.locator('#export-twin').screenshot();
    const screenshot = decode(shot);
    await page.evaluate(() => document.getElementById('export-twin')?.remove());
    expect([screenshot.width, screenshot.height]).toEqual([960, 640]);
    // Glyphs may land a pixel apart, so compare the two as 40-pixel blocks of average brightness.
    const blocks = (png: ReturnType<typeof decode>) => {
      const means: number[] = [];
      for (let by = 0; by < 640; by += 40) {
        for (let bx = 0; bx < 960; bx += 40) {
          let sum = 0;
          for (let y = by; y < by + 40; y++) {
            for (let x = bx; x < bx + 40; x++) sum += png.data[(y * png.width + x) * png.channels]!;
          }
          means.push(sum / 1600);
        }
      }
      return means;
    };
    const drawn = blocks(picture);
    const shown = blocks(screenshot);
    expect(drawn.filter((mean) => mean < 235).length).toBeGreaterThan(20); // text, not a blank card
    expect(Math.max(...drawn.map((mean, i) => Math.abs(mean - shown[i]!)))).toBeLessThan(12);
  });

  it('puts several cards in one zip, renaming a repeated name and keeping names that differ in case', async () => {
    await placeCards([
      { id: 'id-a', md: '甲', width: 200, height: 100 },
      { id: 'id-b', md: 'x', width: 200, height: 100 },
      { id: 'id-c', md: 'y', width: 200, height: 100 },
      { id: 'id-d', md: 'library card', width: 200, height: 100 },
    ]);
    await inPage(
      `const { useCardStore } = await load('/src/store/cardStore.ts');
       const s = useCardStore.getState();
       useCardStore.setState({
         cards: s.cards
           .set('id-b', { ...s.cards.get('id-b'), luhmannId: '1a' })
           .set('id-c', { ...s.cards.get('id-c'), luhmannId: '1A' }),
         placements: s.placements.delete('id-d'),
       });`,
    );
    const { result, name, bytes } = await download("m.exportCardsAsPng(['id-a', 'id-b', 'id-c', 'id-d'])");
    expect(result).toEqual({ ok: true, count: 3 });
    expect(name).toMatch(/^vellora-png-\d{4}-\d{2}-\d{2}\.zip$/);
    expect(Object.keys((await JSZip.loadAsync(bytes)).files)).toEqual(['甲-id-a.png', '1a.png', '1A.png']);
  });

  it('lays one card per A4 page, centred in its own proportions', async () => {
    await placeCards([
      { id: 'wide', md: '寬', width: 480, height: 240 },
      { id: 'tall', md: '高', width: 200, height: 800 },
    ]);
    const { result, name, bytes } = await download("m.exportCardsAsPdf(['wide', 'tall'])");
    expect(result).toEqual({ ok: true, count: 2 });
    expect(name).toMatch(/^vellora-\d{4}-\d{2}-\d{2}\.pdf$/);
    const pdf = bytes.toString('latin1');
    expect(pdf.match(/\/Type \/Page\b/g)).toHaveLength(2);
    const boxes = [...pdf.matchAll(/\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/g)].map((m) => [Number(m[1]), Number(m[2])]);
    expect(boxes).toHaveLength(2);
    for (const [width, height] of boxes) {
      expect(width).toBeCloseTo(595.28, 2); // A4 portrait in points
      expect(height).toBeCloseTo(841.89, 2);
    }
    // Image placements in points, from the bottom left: 170 x 85 mm at 20 mm from the left, 106 mm from the top.
    const mm = (v: number) => (v * 72) / 25.4;
    const placements = [...pdf.matchAll(/([\d.]+) 0 0 ([\d.]+) ([\d.]+) ([\d.]+) cm\s*\/I\d+ Do/g)].map((m) =>
      m.slice(1).map(Number),
    );
    expect(placements).toHaveLength(2);
    const [w, h, x, y] = placements[0]!;
    expect(w).toBeCloseTo(mm(170), 1);
    expect(h).toBeCloseTo(mm(85), 1);
    expect(x).toBeCloseTo(mm(20), 1);
    expect(y).toBeCloseTo(mm(297 - 106 - 85), 1);
    expect(placements[1]![1]).toBeCloseTo(mm(257), 1);
  });
});

describe('folder import', () => {
  let folder: string;
  beforeAll(async () => {
    folder = await mkdtemp(join(tmpdir(), 'tavik-import-'));
    const notes = join(folder, '筆記 2024');
    const put = async (path: string, content: string | Uint8Array) => {
      await mkdir(join(notes, path, '..'), { recursive: true });
      await writeFile(join(notes, path), content);
    };
    await put('front.md', '---\ntitle: 有前言\n---\n內容 [[other]]');
    await put('讀書/書單.md', '# 書單\n\n- 一本書');
    await put('讀書/深/更深.markdown', '深處');
    await put('.obsidian/app.json', '{"theme":"dark"}');
    await put('圖片/cover.png', new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
    await put('big5.md', new Uint8Array([0xa7, 0xda, 0xac, 0x4f, 0xa4, 0xa4, 0xa4, 0xe5, 0xb5, 0xa7, 0xb0, 0x4f]));
    await put(
      'gb.md',
      new Uint8Array([0xce, 0xd2, 0xca, 0xc7, 0xd6, 0xd0, 0xce, 0xc4, 0xb1, 0xca, 0xbc, 0xc7, 0x81, 0x39, 0xee, 0x39]),
    );
    await put('utf16.md', Buffer.from('\ufeff# 十六位元\r\n內容', 'utf16le'));
    await put('notes.txt', 'folders take no .txt');
  });
  afterAll(() => rm(folder, { recursive: true, force: true }));

  it('previews and imports the folder into the library, titled and tagged by path', async () => {
    await inPage(
      `const { useCardStore } = await load('/src/store/cardStore.ts');
       useCardStore.getState().hydrate([], []);
       const { useUiStore } = await load('/src/session/uiStore.ts');
       useUiStore.getState().setImportOpen(true);`,
    );
    await page.getByRole('tab', { name: '整個資料夾' }).click();
    await page.locator('input[webkitdirectory]').setInputFiles(join(folder, '筆記 2024'));
    await page.getByRole('button', { name: '預覽' }).click();
    await expect.poll(() => page.locator('.vellora-import-report strong').textContent()).toBe('會匯入 6 張卡');
    await mkdir(join(ROOT, '.tmp'), { recursive: true });
    await page.screenshot({ path: join(ROOT, '.tmp/import-dialog.png') });
    await page.getByRole('button', { name: '匯入到卡片庫' }).click();

    const cards = await inPage<{ texts: string[]; placed: number }>(
      `const { useCardStore } = await load('/src/store/cardStore.ts');
       const s = useCardStore.getState();
       return { texts: [...s.cards.values()].map((c) => c.md).sort(), placed: s.placements.size };`,
    );
    expect(cards.placed).toBe(0);
    expect(cards.texts).toEqual(
      [
        '# big5\n\n我是中文筆記\n\n#筆記_2024',
        '# front\n\n---\ntitle: 有前言\n---\n內容 [[other]]\n\n#筆記_2024',
        '# gb\n\n我是中文笔记㐀\n\n#筆記_2024',
        '# 十六位元\n內容\n\n#筆記_2024',
        '# 書單\n\n- 一本書\n\n#筆記_2024/讀書',
        '# 更深\n\n深處\n\n#筆記_2024/讀書/深',
      ].sort(),
    );
  });
});
