// Takes the README's pictures of the board from the real program under Xvfb: the welcome box a first start
// seeds, and a larger generated box seen from afar.
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { freshProfile, launch, screenshotWindow, startDisplay, type Display } from '../desktop/harness';
import { writeSampleDataFolder } from '../desktop/sampleDataFolder';

const DOCS = resolve(import.meta.dirname, '../../docs');

const painted = `await new Promise((r) => setTimeout(r, 400));
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return null;`;

async function picture(display: Display, name: string, seed: number, camera?: [number, number, number]) {
  const profile = await freshProfile();
  if (seed > 0) await writeSampleDataFolder(profile, { count: seed, columns: 20 });
  const program = await launch({ display, profile });
  try {
    await program.startupWritten();
    if (camera) await program.evaluate(`window.__tavikTest.setCamera(${camera.join(', ')}); return null;`);
    await program.evaluate(painted);
    await screenshotWindow(display, join(DOCS, name));
  } finally {
    await program.stop();
    await profile.remove();
  }
}

it('takes the README pictures', async () => {
  const display = await startDisplay();
  try {
    await picture(display, 'board-welcome.png', 0);
    await picture(display, 'board-box.png', 400, [24, 76, 0.22]);
  } finally {
    display.stop();
  }
});
