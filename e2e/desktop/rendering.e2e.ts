// How the web view draws. Xvfb offers no GPU, only a software GL, on which WebKit's accelerated compositing
// repaints the window several times slower than its own CPU drawing: the program must pick the CPU here, and
// TAVIK_RENDERING must force either mode.
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { screenshotWindow } from './harness';
import { desktopSuite } from './suite';

const SHOTS = resolve(import.meta.dirname, '../../test-results/rendering');
const run = promisify(execFile);

const suite = desktopSuite();

describe('the web view rendering mode', () => {
  beforeAll(() => mkdir(SHOTS, { recursive: true }));
  afterEach(suite.end);

  it.each([
    ['chosen on a machine without a GPU', {}, /web view rendering: software \((no GPU device|GL renderer: [^)]*)\)/],
    ['forced accelerated', { TAVIK_RENDERING: 'accelerated' }, /web view rendering: accelerated \(TAVIK_RENDERING\)/],
    ['forced software', { TAVIK_RENDERING: 'software' }, /web view rendering: software \(TAVIK_RENDERING\)/],
  ])('is %s, and the window shows the page', async (name, env, logged) => {
    const program = await suite.start({ env: { ...env, G_MESSAGES_DEBUG: 'tavik' } });
    expect(program.output()).toMatch(logged);
    expect(program.output().match(/web view rendering:/g)).toHaveLength(1);
    // The welcome cards drawn in the window, not a blank or black one: text and their colours.
    await program.evaluate(
      `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return null;`,
    );
    const shot = join(SHOTS, `${name.replaceAll(' ', '-')}.png`);
    await screenshotWindow(suite.display, shot);
    const { stdout } = await run('identify', ['-format', '%k', shot]);
    expect(Number(stdout)).toBeGreaterThan(100);
  });
});
