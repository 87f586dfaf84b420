// One split card in the real program: its painted and live looks match in the desktop web view, whose
// text engine is not Chromium's. Pictures of both are kept under test-results/card-view.
import { readFile, mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { PIXEL_TOLERANCE, SPLIT_CARD, pixelsOf, unmatchedShare } from '../cardLooks';
import { freshProfile, screenshotWindow, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const SHOTS = resolve(import.meta.dirname, '../../test-results/card-view');

const suite = desktopSuite();
let program: RunningProgram;

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
  program = await suite.start({ profile: await freshProfile() });
});

/** Lets the page draw a few frames with nothing left to do. */
const settle = () =>
  program.evaluate(
    `await new Promise((done) => { let n = 0; const tick = () => (++n >= 12 ? done() : requestAnimationFrame(tick)); requestAnimationFrame(tick); }); return null;`,
  );

const surface = (call: string) => program.evaluate(`window.__tavikTest.${call}; return null;`);

type Box = { x: number; y: number; width: number; height: number };

async function picture(name: string, live: boolean, clip: Box | null): Promise<{ png: Buffer; clip: Box }> {
  await surface(`holdLiveCards(${!live})`);
  await settle();
  const box = await program.evaluate<Box | null>(
    `const el = document.querySelector('[data-card="${SPLIT_CARD.card.id}"]');
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return { x: r.x, y: r.y, width: r.width, height: r.height };`,
  );
  expect(box !== null).toBe(live);
  const path = join(SHOTS, `desktop-${name}.png`);
  await program.evaluate(`document.activeElement?.blur?.(); return null;`);
  await screenshotWindow(suite.display, path);
  const area = clip ?? box!;
  return { png: await readFile(path), clip: area };
}

describe('a split card in the desktop program', () => {
  it('looks the same painted and live at zoom 1', async () => {
    await surface(`loadCards(${JSON.stringify([SPLIT_CARD.card])}, ${JSON.stringify([SPLIT_CARD.placement])})`);
    await surface('setCamera(100, 100, 1)');
    const { clip } = await picture('split-live-first', true, null);
    const painted = await picture('split-painted', false, clip);
    const live = await picture('split-live', true, clip);
    const share = unmatchedShare(await pixelsOf(painted.png, clip), await pixelsOf(live.png, clip));
    expect(share).toBeLessThan(PIXEL_TOLERANCE);
  });
});
