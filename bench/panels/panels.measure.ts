// The card and tag libraries in headless Chromium, window 1280 × 800, on a box of 10,000 cards (CJK
// text of mixed lengths, 30 % unplaced, 1,000 tags): opening each tab and typing into each search, timed
// from the input to the next paint, and the number of tile elements with every card shown.
// Needs the page build. Run: npx vitest run --config bench/panels/vitest.config.ts
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { it } from 'vitest';
import { pageUrl, startPreviewServer, stopPreviewServer } from '../../e2e/browser/harness';

const ROOT = resolve(import.meta.dirname, '../..');
const OPEN_TARGET_MS = 100;
const KEY_TARGET_MS = 16;

interface Timing {
  median: number;
  p95: number;
}
interface Figures {
  open: Timing;
  search: Timing;
  tagOpen: Timing;
  tagFilter: Timing;
  maxTiles: number;
}

function report(f: Figures): string {
  const verdict = (t: Timing, target: number) => (t.p95 < target ? 'met' : 'NOT met');
  return [
    '| input (10,000 cards) | median ms | p95 ms | target | |',
    '|---|---|---|---|---|',
    `| "所有卡片" opens | ${f.open.median} | ${f.open.p95} | < ${OPEN_TARGET_MS} | ${verdict(f.open, OPEN_TARGET_MS)} |`,
    `| card search keystroke | ${f.search.median} | ${f.search.p95} | < ${KEY_TARGET_MS} | ${verdict(f.search, KEY_TARGET_MS)} |`,
    `| "標籤" opens | ${f.tagOpen.median} | ${f.tagOpen.p95} | < ${OPEN_TARGET_MS} | ${verdict(f.tagOpen, OPEN_TARGET_MS)} |`,
    `| tag search keystroke | ${f.tagFilter.median} | ${f.tagFilter.p95} | < ${KEY_TARGET_MS} | ${verdict(f.tagFilter, KEY_TARGET_MS)} |`,
    '',
    `Tile elements with all 10,000 cards shown and the list scrolled to its end: ${f.maxTiles}.`,
  ].join('\n');
}

it('measures the libraries', async () => {
  const driver = await readFile(join(ROOT, 'bench/panels/driver.js'), 'utf8');
  await startPreviewServer();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  let figures: Figures;
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript(() => {
      (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { tavikTestHook: {} } };
    });
    await page.goto(pageUrl());
    await page.waitForFunction(() => 'loadBox' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
    await page.evaluate('window.__tavikTest.startupWritten()');
    await page.addScriptTag({ content: driver });
    figures = (await page.evaluate('runPanelsBench()')) as Figures;
  } finally {
    await browser.close();
    stopPreviewServer();
  }
  const text = report(figures);
  console.log(text);
  await mkdir(join(ROOT, 'bench/panels/results'), { recursive: true });
  await writeFile(join(ROOT, 'bench/panels/results/latest.md'), text + '\n');
});
