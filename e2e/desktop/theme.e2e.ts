// The theme in the real program: the stored choice is on the root before the first frame is drawn,
// and a new choice changes the page and the window's own theme.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  launch,
  requestWindowClose,
  startDisplay,
  waitFor,
  type Display,
  type Profile,
  type RunningProgram,
} from './harness';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

const running: RunningProgram[] = [];
afterEach(async () => {
  for (const program of running.splice(0)) {
    await program.stop();
    await program.profile.remove();
  }
});

async function start(profile?: Profile): Promise<RunningProgram> {
  const program = await launch({ display, profile });
  running.push(program);
  await program.firstPaint;
  await program.startupWritten();
  return program;
}

const rootTheme = (program: RunningProgram) =>
  program.evaluate<string | null>(`return document.documentElement.getAttribute('data-theme');`);
const choose = (program: RunningProgram, pref: string) =>
  program.evaluate(`window.__tavikTest.setThemePref(${JSON.stringify(pref)});`);

describe('the theme of the desktop program', () => {
  it('draws its first frame in the stored theme and follows each new choice in the page and the window', async () => {
    const first = await start();
    // No stored choice and a light system: light from the first frame on, the window following the system.
    expect(await first.evaluate(`return window.__tavikTestFirstFrame;`)).toEqual({ theme: 'light' });
    expect(await first.preferDarkTheme()).toBe(false);
    await choose(first, 'dark');
    // Closing through the window lets the web view keep its local storage.
    await requestWindowClose(display);
    await first.exited;
    running.splice(running.indexOf(first), 1);

    const program = await start(first.profile);
    expect(await program.evaluate(`return window.__tavikTestFirstFrame;`)).toEqual({ theme: 'dark' });
    expect(await rootTheme(program)).toBe('dark');
    expect(await program.preferDarkTheme()).toBe(true);

    for (const [pref, theme, windowDark] of [
      ['light', 'light', false],
      ['dark', 'dark', true],
      ['system', 'light', false],
    ] as const) {
      await choose(program, pref);
      // The window call is made without the page waiting for it; the web view's colour scheme follows the
      // window's, so after "dark" the page sees the light system only once the window follows it again.
      expect(
        await waitFor(
          () => program.preferDarkTheme(),
          (dark) => dark === windowDark,
        ),
        pref,
      ).toBe(windowDark);
      expect(
        await waitFor(
          () => rootTheme(program),
          (root) => root === theme,
        ),
        pref,
      ).toBe(theme);
    }
  });
});
