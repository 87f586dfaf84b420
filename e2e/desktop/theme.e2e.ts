// The theme in the real program: the stored choice is on the root before the first frame is drawn,
// and a new choice changes the page and the window's own theme.
import { afterEach, describe, expect, it } from 'vitest';
import { requestWindowClose, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();
afterEach(suite.end);

const start = (profile?: Profile) => suite.start({ profile });

const rootTheme = (program: RunningProgram) =>
  program.evaluate<string | null>(`return document.documentElement.getAttribute('data-theme');`);
const choose = (program: RunningProgram, pref: string) =>
  program.evaluate(`window.__tavikTest.setThemePref(${JSON.stringify(pref)});`);

describe('the theme of the desktop program', () => {
  // Two starts of the program: on a busy machine they have taken 46 s, so the deadline only catches a hang.
  it('draws its first frame in the stored theme and follows each new choice in the page and the window', async () => {
    const first = await start();
    // No stored choice and a light system: light from the first frame on, the window following the system.
    expect(await first.evaluate(`return window.__tavikTestFirstFrame;`)).toEqual({ theme: 'light' });
    expect(await first.preferDarkTheme()).toBe(false);
    await choose(first, 'dark');
    // Closing through the window lets the web view keep its local storage.
    await requestWindowClose(suite.display);
    await first.exited;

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
  }, 180_000);
});
