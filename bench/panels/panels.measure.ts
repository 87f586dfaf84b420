// The card and tag libraries in headless Chromium, window 1280 × 800, on a box of 10,000 cards (CJK
// text of mixed lengths, 30 % unplaced, 1,000 tags): opening each tab and typing into each search, timed
// from the input to the next paint, and the number of tile elements with every card shown.
// Needs the page build. Run: npx vitest run --config bench/panels/vitest.config.ts
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { runDriverInChromium } from '../chromiumPage';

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
  const figures = await runDriverInChromium<Figures>(join(ROOT, 'bench/panels/driver.js'), 'runPanelsBench');
  const text = report(figures);
  console.log(text);
  await mkdir(join(ROOT, 'bench/panels/results'), { recursive: true });
  await writeFile(join(ROOT, 'bench/panels/results/latest.md'), text + '\n');
});
