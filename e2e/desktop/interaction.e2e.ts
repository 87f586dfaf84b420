// The real program under its own X server, driven by X's pointer and keyboard (xdotool): a card dragged
// with the mouse moves and its new place reaches index.json; a wheel turn over empty board zooms; undo
// puts the card back, on disk too.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beforeAll, describe, expect, it } from 'vitest';
import type { BoardReading } from '../../src/app/startup/testSurface';
import { freshProfile, topLevelWindows, waitFor, type RunningProgram } from './harness';
import { desktopSuite } from './suite';
import { dataFolderOf, writeSampleDataFolder } from './sampleDataFolder';

const execFileAsync = promisify(execFile);

const suite = desktopSuite();
let program: RunningProgram;
let windowId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });

beforeAll(async () => {
  const profile = await freshProfile();
  await writeSampleDataFolder(profile, { count: 2, columns: 2 });
  program = await suite.start({ profile });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  // World (0, 0) at board (200, 200), 100 %: the first card spans 200..680 × 200..520, the second starts at 720.
  await program.evaluate(`window.__tavikTest.setCamera(200, 200, 1); return null;`);
  await waitFor(
    () => program.evaluate<number>(`return document.querySelectorAll('[data-card]').length;`),
    (n) => n === 2,
  );
});

const board = () => program.evaluate<BoardReading>(`return window.__tavikTest.board();`);

async function placementOnDisk(id: string): Promise<{ x: number; y: number } | undefined> {
  try {
    const index = JSON.parse(await readFile(join(dataFolderOf(program.profile), 'index.json'), 'utf8')) as {
      placements: { cardId: string; x: number; y: number }[];
    };
    return index.placements.find((p) => p.cardId === id);
  } catch {
    return undefined; // between the write and the rename, or not yet written
  }
}

/** Moves X's pointer to a point of the window's client area. */
const pointerTo = (x: number, y: number) => xdotool('mousemove', '--window', windowId, String(x), String(y));

describe('gestures of the desktop program', () => {
  it('moves a card dragged with the mouse, on disk too, and undo puts it back', async () => {
    const [first] = (await program.evaluate<string[]>(`return window.__tavikTest.cardIds();`)).sort();
    const id = first!;
    const start = (await board()).placements[id]!;
    expect(start).toMatchObject({ x: 0, y: 0 });

    await pointerTo(440, 360);
    await xdotool('mousedown', '1');
    for (const [x, y] of [
      [460, 375],
      [540, 425],
      [600, 480],
    ]) {
      await pointerTo(x!, y!);
    }
    await xdotool('mouseup', '1');

    const moved = await waitFor(board, (b) => b.placements[id]?.x === 160);
    expect(moved.placements[id]).toMatchObject({ x: 160, y: 120 });
    expect(
      await waitFor(
        () => placementOnDisk(id),
        (p) => p?.x === 160,
        5_000,
      ),
    ).toMatchObject({ x: 160, y: 120 });

    await xdotool('windowfocus', '--sync', windowId);
    await xdotool('key', 'ctrl+z');
    await waitFor(board, (b) => b.placements[id]?.x === 0);
    expect(
      await waitFor(
        () => placementOnDisk(id),
        (p) => p?.x === 0,
        5_000,
      ),
    ).toMatchObject({ x: 0, y: 0 });
  });

  it('zooms on a wheel turn over empty board', async () => {
    const before = (await board()).camera.zoom;
    await pointerTo(1000, 700);
    await xdotool('click', '5');
    const after = await waitFor(board, (b) => b.camera.zoom !== before);
    expect(after.camera.zoom).toBeLessThan(before);
  });
});
