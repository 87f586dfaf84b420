// Live cards in headless Chromium and in the real desktop program, window 1280 × 800 at zoom 1: the time
// from a pan that brings a field of small cards near the centre to all of them live, and one card view's
// first render with layout for a plain card and for a split card of 2,000 words.
// Needs the page build and tavik-test (scripts/build-host.sh).
// Run: npx vitest run --config bench/cardview/vitest.config.ts
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { openTestPage, withChromium } from '../chromiumPage';
import { withDesktopProgram } from '../desktopProgram';

const ROOT = resolve(import.meta.dirname, '../..');
const PLAIN_TARGET_MS = 4;

interface Figures {
  panMs: number;
  panMaxMs: number;
  panCards: number;
  renders: Record<'plain' | 'split', { median: number; max: number }>;
}

function inChromium(driver: string): Promise<Figures> {
  return withChromium(async (browser) => {
    const page = await openTestPage(browser, 'timeCardMount');
    await page.locator('.vellora-canvas').waitFor();
    await page.addScriptTag({ content: driver });
    return (await page.evaluate('runCardViewBench()')) as Figures;
  });
}

function inDesktop(driver: string): Promise<Figures> {
  return withDesktopProgram((program) => program.evaluate<Figures>(`${driver}\nreturn await runCardViewBench();`));
}

function report(results: [string, Figures][]): string {
  const lines = [
    '| runtime | pan: cards turned live | pan: last one live, median / max ms | plain card first render, median / max ms | split card of 2,000 words, median / max ms |',
    '|---|---|---|---|---|',
  ];
  for (const [runtime, f] of results) {
    lines.push(
      `| ${runtime} | ${f.panCards} | ${f.panMs} / ${f.panMaxMs} | ${f.renders.plain.median} / ${f.renders.plain.max} | ${f.renders.split.median} / ${f.renders.split.max} |`,
    );
  }
  const chromiumPlain = results.find(([r]) => r === 'Chromium')?.[1].renders.plain.median ?? NaN;
  lines.push(
    '',
    `Target: a plain card's first render under ${PLAIN_TARGET_MS} ms in Chromium: ${chromiumPlain < PLAIN_TARGET_MS ? 'met' : 'NOT met'} (${chromiumPlain} ms).`,
  );
  return lines.join('\n');
}

it('measures live cards', async () => {
  const driver = await readFile(join(ROOT, 'bench/cardview/driver.js'), 'utf8');
  const results: [string, Figures][] = [['Chromium', await inChromium(driver)]];
  if (process.env.CARDVIEW_BENCH !== 'chromium') results.push(['desktop', await inDesktop(driver)]);
  const text = report(results);
  console.log(text);
  await mkdir(join(ROOT, 'bench/cardview/results'), { recursive: true });
  await writeFile(join(ROOT, 'bench/cardview/results/latest.md'), text + '\n');
});
