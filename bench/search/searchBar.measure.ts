// The search bar in headless Chromium, window 1280 × 800, over 10,000 generated cards: each keystroke
// timed from the input to the results being ready to paint, and the full-text query of each keystroke
// alone. Needs the page build. Run: npx vitest run --config bench/search/vitest.config.ts
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';
import { runDriverInChromium } from '../chromiumPage';

const ROOT = resolve(import.meta.dirname, '../..');
const PAINT_TARGET_MS = 16.7;
const QUERY_TARGET_MS = 5;

interface Timing {
  median: number;
  p95: number;
}
interface Figures {
  painted: Timing;
  query: Timing;
  keystrokes: number;
  shown: number;
}

it('measures keystrokes in the search bar', async () => {
  const figures = await runDriverInChromium<Figures>(join(ROOT, 'bench/search/driver.js'), 'runSearchBarBench');
  const verdict = (t: Timing, target: number) => (t.p95 <= target ? 'met' : 'NOT met');
  console.log(
    [
      `| search bar, 10,000 cards (${figures.keystrokes} keystrokes) | median ms | p95 ms | target | |`,
      '|---|---|---|---|---|',
      `| keystroke to results painted | ${figures.painted.median} | ${figures.painted.p95} | ≤ ${PAINT_TARGET_MS} | ${verdict(figures.painted, PAINT_TARGET_MS)} |`,
      `| full-text query per keystroke | ${figures.query.median} | ${figures.query.p95} | < ${QUERY_TARGET_MS} | ${verdict(figures.query, QUERY_TARGET_MS)} |`,
    ].join('\n'),
  );
  // The figures mean something only when the keystrokes really showed hits.
  expect(figures.shown).toBe(10);
});
