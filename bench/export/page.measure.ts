// Import preview, card picture and combined export, timed in headless Chromium on the page's own
// modules (Vite's development server, so the figures include no bundling advantage).
// Run: npx vitest run --config bench/export/vitest.config.ts
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, it } from 'vitest';
import { openBrowser, type BrowserSession } from '../../e2e/browser/harness';
import { median } from '../stats';

const ROOT = resolve(import.meta.dirname, '../..');
let server: ViteDevServer;
let session: BrowserSession;

beforeAll(async () => {
  server = await createServer({
    root: ROOT,
    logLevel: 'error',
    cacheDir: join(tmpdir(), `tavik-vite-bench-${process.pid}`),
    optimizeDeps: { include: ['jszip', 'jspdf', 'html-to-image'] },
    server: { port: 0, hmr: false },
  });
  await server.listen();
  session = await openBrowser({ deviceScaleFactor: 2 });
  await session.page.goto(server.resolvedUrls!.local[0]!);
  await session.page.locator('#vellora-canvas-root').waitFor();
});
afterAll(async () => {
  await session?.close();
  await server?.close();
});

function inPage<T>(body: string): Promise<T> {
  return session.page.evaluate(`(async (load) => { ${body} })((p) => import(p))`);
}

const line = (what: string, ms: number, target: string) =>
  console.log(`${what.padEnd(58)} ${ms.toFixed(1).padStart(8)} ms   (target ${target})`);

it('measures import preview, card picture and combined export', async () => {
  const preview = await inPage<number[]>(`
    const { useCardStore } = await load('/src/store/cardStore.ts');
    const { parseFiles } = await load('/src/import/parsers.ts');
    const { finalizeImport } = await load('/src/import/dedupeAndReport.ts');
    const cards = Array.from({ length: 10000 }, (_, i) => ({
      id: 'c' + i, md: '# 卡片 ' + i + '\\n' + '內容,'.repeat(200), metadata: {}, createdAt: 1, updatedAt: 1 }));
    useCardStore.getState().hydrate(cards, []);
    const files = Array.from({ length: 2000 }, (_, i) =>
      new File(['# 匯入 ' + i + '\\n\\n' + '一段文字,'.repeat(150) + (i % 10 === 0 ? '\\n\\n# 卡片 ' + i : '')], 'n' + i + '.md'));
    const times = [];
    for (let run = 0; run < 5; run++) {
      const start = performance.now();
      const { cards: parsed, warnings } = await parseFiles(files);
      finalizeImport(parsed, warnings, useCardStore.getState().cards.values());
      times.push(performance.now() - start);
    }
    return times;`);
  line('import preview: 2,000 files against 10,000 cards (median)', median(preview), 'under 2,000 ms');

  const picture = await inPage<number[]>(`
    const { useCardStore } = await load('/src/store/cardStore.ts');
    const { pictureCard } = await load('/src/persistence/cardPicture.ts');
    const card = { id: 'p', md: '# 圖片\\n\\n' + '一行文字 #標籤 [[abc]]\\n'.repeat(12), metadata: {}, createdAt: 1, updatedAt: 1 };
    const placement = { cardId: 'p', x: 0, y: 0, width: 480, height: 320 };
    await pictureCard(card, placement);
    const times = [];
    for (let run = 0; run < 7; run++) {
      const start = performance.now();
      await pictureCard(card, placement);
      times.push(performance.now() - start);
    }
    return times;`);
  line("one card's PNG at pixel ratio 2, warm (median)", median(picture), 'under 300 ms');

  const combined = await inPage<number[]>(`
    const { useCardStore } = await load('/src/store/cardStore.ts');
    const { useLinkStore } = await load('/src/store/linkStore.ts');
    const { useSectionStore } = await load('/src/store/sectionStore.ts');
    const { buildCombinedUnits, orderCardIdsAsChapters } = await load('/src/persistence/combinedExport.ts');
    const ids = Array.from({ length: 500 }, (_, i) => 'k' + i);
    useCardStore.getState().hydrate(
      ids.map((id, i) => ({ id, md: '# 第 ' + i + ' 張\\n\\n' + '內文,'.repeat(100), metadata: {}, createdAt: 1, updatedAt: 1 })),
      ids.map((id, i) => ({ cardId: id, x: (i % 25) * 520, y: Math.floor(i / 25) * 360, width: 480, height: 320 })));
    useLinkStore.getState().hydrate(ids.slice(1).filter((_, i) => i % 3 === 0).map((id, i) => ({
      id: 'l' + i, fromId: ids[i * 3], toId: id, type: 'manual', createdAt: 1 })));
    useSectionStore.getState().hydrate(Array.from({ length: 10 }, (_, i) => ({
      id: 's' + i, label: '群組 ' + i, x: (i % 5) * 2600 - 10, y: Math.floor(i / 5) * 3600 - 10,
      width: 2600, height: 3600, color: '#3aa6ff', createdAt: 1 })));
    const times = [];
    for (let run = 0; run < 9; run++) {
      const start = performance.now();
      buildCombinedUnits(orderCardIdsAsChapters(ids), 'md');
      times.push(performance.now() - start);
    }
    return times;`);
  line('combined export of 500 cards, up to the save call (median)', median(combined), 'under 100 ms');
});
