// The board of the real program on a data folder of 2,000 card files written by the test: the performance
// line counts the cards, live cards near the centre at 100 % and painted ones when zoomed out; a picture
// of the window is kept under test-results/board.
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { freshProfile, screenshotWindow, waitFor, type RunningProgram } from './harness';
import { desktopSuite } from './suite';
import { writeSampleDataFolder } from './sampleDataFolder';

const SHOTS = resolve(import.meta.dirname, '../../test-results/board');
const COUNT = 2_000;

const suite = desktopSuite();
let program: RunningProgram;

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
  const profile = await freshProfile();
  await writeSampleDataFolder(profile, { count: COUNT, columns: 50 });
  program = await suite.start({ profile });
  await program.evaluate(`document.documentElement.setAttribute('data-perf-hud', ''); return null;`);
  // Writing and starting on 2,000 card files takes minutes when the machine is shared with other runs.
}, 300_000);

interface Hud {
  cards: number;
  live: number;
  painted: number;
  zoom: number;
}

async function hud(): Promise<Hud | null> {
  const text = await program.evaluate<string | null>(
    `return document.querySelector('.vellora-hud')?.textContent ?? null;`,
  );
  const m = text && /cards: (\d+) {2}DOM: (\d+) {2}canvas: (\d+) {2}zoom: (\d+)%/.exec(text);
  return m ? { cards: Number(m[1]), live: Number(m[2]), painted: Number(m[3]), zoom: Number(m[4]) } : null;
}

const liveElements = () => program.evaluate<number>(`return document.querySelectorAll('[data-card]').length;`);

/** Waits two frames, so the window shows what the page last rendered. */
const painted = () =>
  program.evaluate(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return null;`);

/** Puts world point (wx, wy) at the window's centre at this zoom. */
async function look(wx: number, wy: number, zoom: number): Promise<void> {
  await program.evaluate(
    `window.__tavikTest.setCamera(640 - ${wx} * ${zoom}, 400 - ${wy} * ${zoom}, ${zoom}); return null;`,
  );
}

describe('the board of the desktop program', () => {
  it('shows the 2,000 cards of the data folder: live near the centre at 100 %, painted when zoomed out', async () => {
    await look(5200, 3600, 1);
    // Live cards arrive a few per frame: wait until the line, refreshed every 500 ms, counts them all.
    const near = await waitFor(
      async () => ({ line: await hud(), elements: await liveElements() }),
      ({ line, elements }) =>
        line !== null && line.cards === COUNT && line.zoom === 100 && line.live >= 4 && line.live === elements,
      20_000,
    );
    expect(near.line).toMatchObject({ cards: COUNT, zoom: 100, live: near.elements });
    expect(near.elements).toBeGreaterThanOrEqual(4);
    await painted();
    await screenshotWindow(suite.display, join(SHOTS, 'desktop-live.png'));

    await look(5200, 3600, 0.25);
    const far = await waitFor(hud, (h) => h !== null && h.zoom === 25 && h.live === 0, 20_000);
    expect(far).toMatchObject({ cards: COUNT, live: 0 });
    expect(far!.painted).toBeGreaterThan(50);
    await painted();
    await screenshotWindow(suite.display, join(SHOTS, 'desktop-wayfinding.png'));
  });
});
