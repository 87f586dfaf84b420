// The card editor on a card of 5,000 words in headless Chromium and in the real desktop program: the work from
// a key to its painted frame (p95), the checkpoint's cost (serialise and hand to the write path), and the time
// to open the editor the first time (its bundle loaded on demand, unless the page preloaded it) and again; beside
// them the floor of the same run: the next frame's work with no key at all.
// Needs the page build and tavik-test (scripts/build-host.sh).
// Run: npx vitest run --config bench/editor/vitest.config.ts   (EDITOR_BENCH=chromium for Chromium only)
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';
import { openTestPage, withChromium } from '../chromiumPage';
import { withDesktopProgram } from '../desktopProgram';

const ROOT = resolve(import.meta.dirname, '../..');
const TYPING_P95_TARGET_MS = 16;
const CHECKPOINT_TARGET_MS = 8;

interface Spread {
  p50: number;
  p95: number;
  max: number;
}

interface Figures {
  words: number;
  typedStored: boolean;
  typing: Spread;
  /** The same keys in a card of one short line. */
  baseline: Spread;
  /** The next frame's work with no key: an idle page, a caret blinking in an empty editor, one character changed
   * in a small element outside the editor while the long card is edited. */
  floor: { idle: Spread; caret: Spread; plain: Spread };
  checkpoint: { p50: number; max: number };
  firstOpen: number;
  bundleAlreadyFetched: boolean;
  secondOpen: number;
}

function inChromium(driver: string): Promise<Figures> {
  return withChromium(async (browser) => {
    // Started at once, so that the first open is usually ahead of the page's own preload of the editor.
    const page = await openTestPage(browser, 'setEditing');
    await page.addScriptTag({ content: driver });
    return (await page.evaluate('runEditorBench()')) as Figures;
  });
}

function inDesktop(driver: string): Promise<Figures> {
  return withDesktopProgram((program) => program.evaluate<Figures>(`${driver}\nreturn await runEditorBench();`));
}

const spread = (s: Spread) => `${s.p50} / ${s.p95} / ${s.max}`;
const verdict = (value: number, target: number) =>
  `${value} ms (target < ${target}: ${value < target ? 'met' : 'NOT met'})`;

function report(results: [string, Figures][]): string {
  const lines = [
    '| runtime | words | key to painted frame, p50 / p95 / max ms | same in a one-line card | checkpoint, p50 / max ms | first open ms | bundle | second open ms |',
    '|---|---|---|---|---|---|---|---|',
  ];
  for (const [runtime, f] of results) {
    lines.push(
      `| ${runtime} | ${f.words} | ${spread(f.typing)} | ${spread(f.baseline)} | ${f.checkpoint.p50} / ${f.checkpoint.max} | ${f.firstOpen} | ${f.bundleAlreadyFetched ? 'preloaded' : 'loaded on open'} | ${f.secondOpen} |`,
    );
  }
  lines.push(
    '',
    "| runtime | floor, next frame's work p50 / p95 / max ms: idle page | caret blinking in an empty editor | one character changed outside the editor |",
    '|---|---|---|---|',
  );
  for (const [runtime, { floor }] of results) {
    lines.push(`| ${runtime} | ${spread(floor.idle)} | ${spread(floor.caret)} | ${spread(floor.plain)} |`);
  }
  lines.push('');
  for (const [runtime, f] of results) {
    lines.push(
      `${runtime}: typing p95 ${verdict(f.typing.p95, TYPING_P95_TARGET_MS)}; checkpoint max ${verdict(f.checkpoint.max, CHECKPOINT_TARGET_MS)}.`,
    );
  }
  return lines.join('\n');
}

it('measures the card editor', async () => {
  const driver = await readFile(join(ROOT, 'bench/editor/driver.js'), 'utf8');
  const results: [string, Figures][] = [['Chromium', await inChromium(driver)]];
  if (process.env.EDITOR_BENCH !== 'chromium') results.push(['desktop', await inDesktop(driver)]);
  const text = report(results);
  console.log(text);
  await mkdir(join(ROOT, 'bench/editor/results'), { recursive: true });
  await writeFile(join(ROOT, 'bench/editor/results/latest.md'), text + '\n');
  // Figures from keys the editor did not take would mean nothing.
  for (const [, f] of results) expect(f.typedStored).toBe(true);
});
