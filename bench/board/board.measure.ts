// The board's frame figures at 1280 × 800, device pixel ratio 1 and 2, in headless Chromium and in the real
// desktop program: pans at zoom 0.1 and 0.05, a zoom sweep 0.05 → 2 → 0.05, a pan at zoom 1 that mounts and
// unmounts live cards and ten flights, over an empty board, 2,000 and 10,000 cards of 480 × 320 with one link
// each, and 10,000 small cards packed densely.
// Both runtimes seed each box through the page's test surface, so the desktop program starts once per pixel
// ratio on an empty data folder instead of reading 10,000 card files.
// Needs the page build and tavik-test (scripts/build-host.sh).
// Run: npx vitest run --config bench/board/vitest.config.ts
// Parts of it, for a quicker look: BOARD_BENCH=chromium|desktop (one runtime), BOARD_DPR=1|2 (one ratio),
// BOARD_SCENARIOS=frames|gestures|bare or a comma list of names from SCENARIOS, GESTURES and BARE (e.g.
// drag500,box; wheel for the real wheel zoom in the desktop program), BOARD_BOXES a list of box names split by
// | (e.g. '10,000 cards').
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { it } from 'vitest';
import type { Display } from '../../e2e/desktop/harness';
import { openTestPage, withChromium } from '../chromiumPage';
import { quantile } from '../stats';
import { withDesktopProgram } from '../desktopProgram';

interface Box {
  name: string;
  count: number;
  columns: number;
  width: number;
  height: number;
  gap: number;
}

const BOXES: Box[] = [
  { name: 'empty board', count: 0, columns: 1, width: 480, height: 320, gap: 40 },
  { name: '2,000 cards', count: 2_000, columns: 50, width: 480, height: 320, gap: 40 },
  { name: '10,000 cards', count: 10_000, columns: 100, width: 480, height: 320, gap: 40 },
  { name: '10,000 small cards, dense', count: 10_000, columns: 100, width: 160, height: 100, gap: 12 },
];
const SCENARIOS = ['pan01', 'pan005', 'sweep', 'pan1', 'flights'] as const;
const LABELS: Record<(typeof SCENARIOS)[number], string> = {
  pan01: 'pan at 0.1',
  pan005: 'pan at 0.05',
  sweep: 'zoom 0.05 → 2 → 0.05',
  pan1: 'pan at 1 (mounts)',
  flights: '10 flights',
};
const RATIOS = process.env.BOARD_DPR ? [Number(process.env.BOARD_DPR)] : [1, 2];
// Gestures over the 10,000-card box: a live card dragged, 500 selected cards dragged, a box swept over
// more than 5,000 cards; each scrolls the board at the window's edge.
const GESTURES = ['dragOne', 'drag500', 'box'] as const;
const GESTURE_LABELS: Record<(typeof GESTURES)[number], string> = {
  dragOne: 'drag one live card',
  drag500: 'drag 500 selected cards',
  box: 'box selection',
};
const GESTURE_BOX = '10,000 cards';
// What each runtime manages with no app at all, after the board has run: a bare page that idles, redraws a
// full-window canvas, moves a full-window layer with a CSS transform, or pans a full-window canvas the way the
// board does (the last picture moved into a second canvas, two thin strips drawn).
const BARE = ['idle', 'canvas', 'transform', 'scroll'] as const;
const BARE_LABELS: Record<(typeof BARE)[number], string> = {
  idle: 'bare page: idle frames',
  canvas: 'bare page: full-window canvas, 300 rectangles',
  transform: 'bare page: full-window layer of 300 boxes moved by a transform',
  scroll: 'bare page: full-window canvas moved 6 × 3 device px into a second one, two strips drawn',
};

// Real mouse-wheel zoom in the desktop program: X wheel clicks at a wheel's pace over a free spot of the board,
// on the welcome box a first start shows and on the 10,000-card box at zoom 1, then on a bare page in the same
// run with the same live cards.
const WHEEL = ['wheel'] as const;
const WHEEL_NOTCHES = 8;
const WHEEL_GAP_MS = 180;
const WHEEL_RECORD_MS = 2 * WHEEL_NOTCHES * WHEEL_GAP_MS + 400;
const WHEEL_ROUNDS = 3;

/** The scenarios BOARD_SCENARIOS picks (all when unset). */
function picked<T extends string>(all: readonly T[], group: string): T[] {
  const wanted = process.env.BOARD_SCENARIOS?.split(',').map((w) => w.trim());
  if (!wanted) return [...all];
  return wanted.includes(group) ? [...all] : all.filter((name) => wanted.includes(name));
}
const RUN_SCENARIOS = picked(SCENARIOS, 'frames');
const RUN_GESTURES = picked(GESTURES, 'gestures');
const RUN_BARE = picked(BARE, 'bare');
const RUN_WHEEL = picked(WHEEL, 'wheel').length > 0;
/** The boxes the picked scenarios need: every box for the frame scenarios, the gesture box alone otherwise. */
const ONLY_BOXES = process.env.BOARD_BOXES?.split('|').map((w) => w.trim());
const RUN_BOXES = BOXES.filter(
  (box) =>
    (RUN_SCENARIOS.length > 0 || (RUN_GESTURES.length > 0 && box.name === GESTURE_BOX)) &&
    (!ONLY_BOXES || ONLY_BOXES.includes(box.name)),
);
const ROOT = resolve(import.meta.dirname, '../..');

interface Figures {
  frames: number;
  p50: number;
  p95: number;
  p99: number;
  workP95: number;
  over50: number;
  maxLive: number;
  maxNew: number;
  drawP95: number;
  drawMean: number;
  maxUpdates: number;
  selected: number;
  /** The board's own frames, and how many of them showed layers on different cameras. */
  boardFrames: number;
  apart: number;
}
interface Row extends Figures {
  runtime: string;
  dpr: number;
  box: string;
  scenario: string;
}

interface WheelRow {
  dpr: number;
  box: string;
  page: 'board' | 'bare page';
  frames: number;
  p50: number;
  p95: number;
  p99: number;
  max: number;
  over100: number;
  zoomFrom: number;
  zoomTo: number;
  zoomMost: number;
  zoomLeast: number;
  /** Wheel events the page heard, and their distinct delta modes and sizes. */
  wheels: number;
  deltas: string;
  boardFrames: number;
  apart: number;
}
const wheelRows: WheelRow[] = [];

const rows: Row[] = [];
const gestureRows: Row[] = [];
const bareRows: Pick<Row, 'runtime' | 'dpr' | 'scenario' | 'frames' | 'p50' | 'p95' | 'p99' | 'workP95'>[] = [];
const geometry = (box: Box) => ({ ...box, rows: Math.max(1, Math.ceil(box.count / box.columns)) });
const call = (scenario: string, box: Box) =>
  `return await runBoardScenario(${JSON.stringify(scenario)}, ${JSON.stringify(geometry(box))});`;

/** Runs an async function body in the page and answers its value. */
type InPage = (body: string) => Promise<unknown>;

/** Seeds each box in turn and runs the picked scenarios over it. */
async function measure(runtime: string, dpr: number, inPage: InPage): Promise<void> {
  for (const box of RUN_BOXES) {
    await inPage(`window.__tavikTest.seedBox(${JSON.stringify(box)}); return null;`);
    for (const scenario of RUN_SCENARIOS) {
      const figures = (await inPage(call(scenario, box))) as Figures;
      rows.push({ runtime, dpr, box: box.name, scenario: LABELS[scenario], ...figures });
    }
    for (const scenario of box.name === GESTURE_BOX ? RUN_GESTURES : []) {
      const figures = (await inPage(call(scenario, box))) as Figures;
      gestureRows.push({ runtime, dpr, box: box.name, scenario: GESTURE_LABELS[scenario], ...figures });
    }
  }
}

/** Runs the picked bare pages; last, since the bare page replaces the app's document. */
async function measureBarePage(runtime: string, dpr: number, inPage: InPage): Promise<void> {
  for (const kind of RUN_BARE) {
    const figures = (await inPage(`return await runBarePage(${JSON.stringify(kind)});`)) as Figures;
    bareRows.push({ runtime, dpr, scenario: BARE_LABELS[kind], ...figures });
  }
}

function inChromium(driver: string): Promise<void> {
  return withChromium(async (browser) => {
    for (const dpr of RATIOS) {
      const page = await openTestPage(browser, 'seedBox', dpr);
      await page.locator('.vellora-canvas').waitFor();
      await page.addScriptTag({ content: driver });
      const inPage = (body: string) => page.evaluate(`(async () => { ${body} })()`);
      await measure('Chromium', dpr, inPage);
      await measureBarePage('Chromium', dpr, inPage);
      await page.close();
    }
  });
}

/** One wheel record of the page: its frame intervals, the zooms it passed, its layers' cameras. */
interface WheelRecord {
  intervals: number[];
  zoomFrom: number;
  zoomMost: number;
  zoomLeast: number;
  zoomTo: number;
  wheels: number;
  deltas: string[];
  boardFrames: number;
  apart: number;
}

/** The figures of several records taken together: one record's tail is a frame or two, easily a chance one. */
function pooledFigures(records: readonly WheelRecord[]): Omit<WheelRow, 'dpr' | 'box' | 'page'> {
  const all = records.flatMap((r) => r.intervals).sort((a, b) => a - b);
  // A record's first interval spans the wait before the first notch.
  const later = records.flatMap((r) => r.intervals.slice(1));
  return {
    frames: all.length,
    p50: round(quantile(all, 0.5)),
    p95: round(quantile(all, 0.95)),
    p99: round(quantile(all, 0.99)),
    max: round(Math.max(0, ...later)),
    over100: later.filter((v) => v > 100).length,
    zoomFrom: records[0]!.zoomFrom,
    zoomMost: Math.max(...records.map((r) => r.zoomMost)),
    zoomLeast: Math.min(...records.map((r) => r.zoomLeast)),
    zoomTo: records.at(-1)!.zoomTo,
    wheels: records.reduce((sum, r) => sum + r.wheels, 0),
    deltas: [...new Set(records.flatMap((r) => r.deltas))].join(' '),
    boardFrames: records.reduce((sum, r) => sum + r.boardFrames, 0),
    apart: records.reduce((sum, r) => sum + r.apart, 0),
  };
}

/**
 * Wheel notches from X's own pointer over the window (events sent to a window are not taken for input): in,
 * then out again, a wheel's pace apart, WHEEL_ROUNDS times; answers the frame figures of all rounds together.
 */
async function wheelZoom(display: Display, inPage: InPage, spot: { x: number; y: number }, dpr: number) {
  const env = { ...process.env, DISPLAY: display.name };
  const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args, { env });
  const { stdout } = await xdotool('search', '--onlyvisible', '--name', '^Tavik$');
  const window = stdout.trim().split('\n')[0]!;
  // X counts device pixels, the page CSS pixels.
  await xdotool('mousemove', '--window', window, String(spot.x * dpr), String(spot.y * dpr));
  const records: WheelRecord[] = [];
  for (let round = 0; round < WHEEL_ROUNDS; round++) {
    await new Promise((r) => setTimeout(r, 300));
    await inPage(`return startFrameRecord(${WHEEL_RECORD_MS});`);
    for (const button of ['4', '5'])
      await xdotool('click', '--repeat', String(WHEEL_NOTCHES), '--delay', String(WHEEL_GAP_MS), button);
    records.push((await inPage('return await takeFrameRecord();')) as WheelRecord);
  }
  return pooledFigures(records);
}

/** The world layer's content, the camera it is seen with and the point the wheel turned over. */
interface LiveCardsView {
  html: string;
  camera: { x: number; y: number; zoom: number };
  spot: { x: number; y: number };
}

/** The board's wheel zoom on one box, and the live cards it showed, for the bare page of the same box. */
async function wheelOnBoard(display: Display, inPage: InPage, dpr: number, box: string): Promise<LiveCardsView> {
  const spot = (await inPage('return wheelSpot();')) as { x: number; y: number } | null;
  if (!spot) throw new Error(`no free spot of the board for the wheel over the ${box}`);
  const view = { ...((await inPage('return liveCardsView();')) as Omit<LiveCardsView, 'spot'>), spot };
  wheelRows.push({ dpr, box, page: 'board', ...(await wheelZoom(display, inPage, spot, dpr)) });
  return view;
}

async function inDesktop(driver: string): Promise<void> {
  for (const dpr of RATIOS) {
    await withDesktopProgram(
      async (program, display) => {
        const inPage = (body: string) => program.evaluate(`${driver}\n${body}`);
        const liveCards = new Map<string, LiveCardsView>();
        // The welcome box as a first start shows it, before any box is seeded.
        if (RUN_WHEEL) liveCards.set('welcome box', await wheelOnBoard(display, inPage, dpr, 'welcome box'));
        await measure('desktop', dpr, inPage);
        if (RUN_WHEEL) {
          const box = BOXES.find((b) => b.name === '10,000 cards')!;
          await inPage(`window.__tavikTest.seedBox(${JSON.stringify(box)});
            const g = ${JSON.stringify(geometry(box))};
            const worldW = g.columns * (g.width + g.gap), worldH = g.rows * (g.height + g.gap);
            window.__tavikTest.setCamera(innerWidth / 2 - worldW / 2, innerHeight / 2 - worldH / 2, 1);
            for (const until = performance.now() + 3000; performance.now() < until; )
              await new Promise((r) => requestAnimationFrame(r));
            return null;`);
          liveCards.set(box.name, await wheelOnBoard(display, inPage, dpr, box.name));
          for (const [name, view] of liveCards) {
            await inPage(`setUpBareWheel(${JSON.stringify(view)}); return null;`);
            wheelRows.push({
              dpr,
              box: name,
              page: 'bare page',
              ...(await wheelZoom(display, inPage, view.spot, dpr)),
            });
          }
        }
        await measureBarePage('desktop', dpr, inPage);
      },
      // Room for a 1280 × 800 window at twice the pixels.
      { screen: dpr === 1 ? '1920x1080' : '2800x1800', env: { GDK_SCALE: String(dpr) } },
    );
  }
}

const round = (v: number) => Math.round(v * 100) / 100;

function report(): string {
  const lines = [
    '| runtime | dpr | box | scenario | interval p50 / p95 / p99 ms | work p95 ms | frames > 50 ms | most live | most new | paint p95 / mean ms | layers apart / board frames |',
    '|---|---|---|---|---|---|---|---|---|---|---|',
  ];
  for (const r of rows) {
    lines.push(
      `| ${r.runtime} | ${r.dpr} | ${r.box} | ${r.scenario} | ${r.p50} / ${r.p95} / ${r.p99} | ${r.workP95} | ${r.over50} | ${r.maxLive} | ${r.maxNew} | ${r.drawP95} / ${r.drawMean} | ${r.apart} / ${r.boardFrames} |`,
    );
  }
  if (bareRows.length > 0) {
    lines.push(
      '',
      'What the web view does without the app, in the same run (the floor under every figure above):',
      '',
      '| runtime | dpr | bare page | interval p50 / p95 / p99 ms | work p95 ms | empty board pan at 0.1, interval p95 ms |',
      '|---|---|---|---|---|---|',
    );
    for (const r of bareRows) {
      const empty = rows.find(
        (e) => e.box === 'empty board' && e.runtime === r.runtime && e.dpr === r.dpr && e.scenario === LABELS.pan01,
      );
      lines.push(
        `| ${r.runtime} | ${r.dpr} | ${r.scenario} | ${r.p50} / ${r.p95} / ${r.p99} | ${r.workP95} | ${empty?.p95 ?? '-'} |`,
      );
    }
    lines.push('', 'Floor under the work target of 8 ms (bare page, work p95):');
    for (const r of bareRows.filter((r) => r.scenario !== BARE_LABELS.idle)) {
      const room = r.workP95 <= 8 ? `leaves ${round(8 - r.workP95)} ms` : 'already over it';
      lines.push(`- ${r.runtime}, dpr ${r.dpr}, ${r.scenario}: ${r.workP95} ms, ${room}`);
    }
  }
  const apart = [...rows, ...gestureRows].reduce((sum, r) => sum + r.apart, 0);
  lines.push(
    '',
    `Frames whose layers showed different cameras, over every scenario: ${apart} (target 0).`,
    '',
    'Targets at 10,000 cards: work p95 ≤ 8 ms; interval p95 ≤ 1.1 × the empty board; no frame over 50 ms.',
  );
  for (const r of rows.filter((r) => r.box === '10,000 cards')) {
    const empty = rows.find(
      (e) => e.box === 'empty board' && e.runtime === r.runtime && e.dpr === r.dpr && e.scenario === r.scenario,
    );
    const ratio = empty && empty.p95 > 0 ? r.p95 / empty.p95 : NaN;
    const ok = r.workP95 <= 8 && ratio <= 1.1 && r.over50 === 0;
    lines.push(
      `- ${r.runtime}, dpr ${r.dpr}, ${r.scenario}: work p95 ${r.workP95} ms, interval p95 ${ratio.toFixed(2)}× empty, ${r.over50} over 50 ms: ${ok ? 'met' : 'NOT met'}`,
    );
  }
  lines.push(
    '',
    '| runtime | dpr | gesture over 10,000 cards | interval p50 / p95 ms | work p95 ms | frames > 50 ms | most card-store updates per frame | cards moved or selected | layers apart / board frames |',
    '|---|---|---|---|---|---|---|---|---|',
  );
  for (const r of gestureRows) {
    lines.push(
      `| ${r.runtime} | ${r.dpr} | ${r.scenario} | ${r.p50} / ${r.p95} | ${r.workP95} | ${r.over50} | ${r.maxUpdates} | ${r.selected} | ${r.apart} / ${r.boardFrames} |`,
    );
  }
  lines.push('', 'Targets of the gestures: work p95 ≤ 8 ms; at most one card-store update per frame while dragging.');
  if (wheelRows.length > 0) {
    lines.push(
      '',
      `Real wheel zoom in the desktop program: ${WHEEL_NOTCHES} X wheel notches in, then ${WHEEL_NOTCHES} out, ${WHEEL_GAP_MS} ms apart, ${WHEEL_ROUNDS} times, the frames of all rounds taken together; the bare page (a full-window canvas redrawn each frame and a layer of the same live cards under the same camera, scaled by a transform about the same point) in the same run:`,
      '',
      '| dpr | box | page | frames | interval p50 / p95 / p99 ms | longest after the first ms | over 100 ms | zoom from, most, least, to | wheel events (mode:delta) | layers apart / board frames |',
      '|---|---|---|---|---|---|---|---|---|---|',
    );
    for (const r of wheelRows) {
      lines.push(
        `| ${r.dpr} | ${r.box} | ${r.page} | ${r.frames} | ${r.p50} / ${r.p95} / ${r.p99} | ${r.max} | ${r.over100} | ${[r.zoomFrom, r.zoomMost, r.zoomLeast, r.zoomTo].map(round).join(', ')} | ${r.wheels} (${r.deltas}) | ${r.apart} / ${r.boardFrames} |`,
      );
    }
    lines.push(
      '',
      'Targets of the wheel zoom: interval p95 ≤ 1.3 × the bare page; no frame over 100 ms after the first.',
    );
    for (const r of wheelRows.filter((w) => w.page === 'board')) {
      const floor = wheelRows.find((w) => w.page === 'bare page' && w.dpr === r.dpr && w.box === r.box);
      const ratio = floor && floor.p95 > 0 ? r.p95 / floor.p95 : NaN;
      const ok = ratio <= 1.3 && r.over100 === 0;
      lines.push(
        `- dpr ${r.dpr}, ${r.box}: interval p95 ${r.p95} ms, ${ratio.toFixed(2)}× the bare page's ${floor?.p95 ?? '-'} ms, ${r.over100} over 100 ms: ${ok ? 'met' : 'NOT met'}`,
      );
    }
  }
  for (const r of gestureRows) {
    const ok = r.workP95 <= 8 && (r.scenario === GESTURE_LABELS.box || r.maxUpdates <= 1);
    lines.push(
      `- ${r.runtime}, dpr ${r.dpr}, ${r.scenario}: work p95 ${r.workP95} ms, ${r.maxUpdates} store updates per frame at most: ${ok ? 'met' : 'NOT met'}`,
    );
  }
  return lines.join('\n');
}

it('measures the board', async () => {
  const driver = await readFile(join(ROOT, 'bench/board/driver.js'), 'utf8');
  const only = process.env.BOARD_BENCH;
  if (only !== 'desktop') await inChromium(driver);
  if (only !== 'chromium') await inDesktop(driver);
  const text = report();
  console.log(text);
  await mkdir(join(ROOT, 'bench/board/results'), { recursive: true });
  await writeFile(join(ROOT, 'bench/board/results/latest.md'), text + '\n');
  await writeFile(
    join(ROOT, 'bench/board/results/latest.json'),
    JSON.stringify({ frames: rows, gestures: gestureRows, bare: bareRows, wheel: wheelRows }, null, 2),
  );
});
