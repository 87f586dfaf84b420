// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeSystem, type FakeSystem } from './themeTestKit';

const host = vi.hoisted(() => ({ desktop: true, setWindowTheme: vi.fn(async (_theme: string | null) => {}) }));
vi.mock('../platform/bridge', () => ({ isDesktopHost: () => host.desktop }));
vi.mock('../platform/window', () => ({ setWindowTheme: host.setWindowTheme }));

let system: FakeSystem;
let uninstall: () => void = () => {};

/** A fresh page load: the store reads local storage and the queries as it is created. */
async function loadPage(stored: string | null, systemDark = false) {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem('vellora.theme', stored);
  system = installFakeSystem({ dark: systemDark });
  const theme = await import('./themeStore');
  uninstall = theme.installTheme();
  return theme;
}

const dataTheme = () => document.documentElement.getAttribute('data-theme');

beforeEach(() => {
  host.desktop = true;
  host.setWindowTheme.mockClear();
});
afterEach(() => {
  uninstall();
  vi.unstubAllGlobals();
});

describe('theme', () => {
  it.each([
    // stored, system dark, pref, resolved, window theme asked for
    ['light', true, 'light', 'light', 'light'],
    ['dark', false, 'dark', 'dark', 'dark'],
    [null, true, 'system', 'dark', null],
    [null, false, 'system', 'light', null],
    ['Dark', true, 'system', 'dark', null],
    ['purple', false, 'system', 'light', null],
  ] as const)('stored %s with a dark system %s: %s, resolved %s', async (stored, dark, pref, resolved, windowTheme) => {
    const { useThemeStore } = await loadPage(stored, dark);
    expect(useThemeStore.getState()).toMatchObject({ pref, resolved });
    expect(dataTheme()).toBe(resolved);
    expect(host.setWindowTheme).toHaveBeenCalledWith(windowTheme);
  });

  it('follows the system only while the choice is "system"', async () => {
    const { useThemeStore } = await loadPage('dark', false);
    system.set({ dark: true });
    system.set({ dark: false });
    expect([useThemeStore.getState().resolved, dataTheme()]).toEqual(['dark', 'dark']);

    useThemeStore.getState().setPref('system');
    expect([useThemeStore.getState().resolved, dataTheme()]).toEqual(['light', 'light']);
    host.setWindowTheme.mockClear();
    system.set({ dark: true });
    expect([useThemeStore.getState().resolved, dataTheme()]).toEqual(['dark', 'dark']);
    // The window already follows the system by itself.
    expect(host.setWindowTheme).not.toHaveBeenCalled();
  });

  it('back on "system", reads the scheme again once the window follows the system, though no change was announced', async () => {
    const { useThemeStore } = await loadPage('dark', false);
    // The "dark" window made the web view's scheme dark.
    system.dark = true;
    let windowFollows = () => {};
    host.setWindowTheme.mockImplementationOnce(() => new Promise<void>((resolve) => (windowFollows = resolve)));
    useThemeStore.getState().setPref('system');
    expect(dataTheme()).toBe('dark');
    // The scheme turns light again before the web view checks the query, so it tells no listener.
    system.dark = false;
    windowFollows();
    await vi.waitFor(() => expect([useThemeStore.getState().resolved, dataTheme()]).toEqual(['light', 'light']), {
      timeout: 10_000,
    });
  });

  it('keeps a new choice, applies it and tells the window, which may fail unseen', async () => {
    const { useThemeStore } = await loadPage(null, false);
    host.setWindowTheme.mockRejectedValueOnce(new Error('no window'));
    useThemeStore.getState().setPref('dark');
    expect(localStorage.getItem('vellora.theme')).toBe('dark');
    expect([useThemeStore.getState().resolved, dataTheme()]).toEqual(['dark', 'dark']);
    expect(host.setWindowTheme).toHaveBeenLastCalledWith('dark');
    useThemeStore.getState().setPref('system');
    expect(host.setWindowTheme).toHaveBeenLastCalledWith(null);
  });

  it('asks no window for a theme outside the desktop host', async () => {
    host.desktop = false;
    const { useThemeStore } = await loadPage(null);
    useThemeStore.getState().setPref('dark');
    expect(dataTheme()).toBe('dark');
    expect(host.setWindowTheme).not.toHaveBeenCalled();
  });

  it('falls back to "system" when local storage cannot be read', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
      clear: () => {},
    });
    const { useThemeStore } = await loadPage(null, true);
    expect(useThemeStore.getState()).toMatchObject({ pref: 'system', resolved: 'dark' });
    useThemeStore.getState().setPref('light');
    expect(useThemeStore.getState().resolved).toBe('light');
  });
});

describe('the start page', () => {
  const bootScript = readFileSync(join(import.meta.dirname, '../../public/theme-boot.js'), 'utf8');

  it.each([
    ['light', true],
    ['dark', false],
    [null, true],
    [null, false],
    ['Dark', true],
    ['', false],
  ])('sets the theme the store resolves before any module runs (stored %j, dark system %s)', async (stored, dark) => {
    const { useThemeStore } = await loadPage(stored, dark);
    document.documentElement.removeAttribute('data-theme');
    new Function(bootScript)();
    expect(dataTheme()).toBe(useThemeStore.getState().resolved);
  });
});

describe('forced colours', () => {
  it('sets forced and a key of four system colours, and re-reads them on focus and visibility', async () => {
    const { useThemeStore } = await loadPage(null);
    expect(useThemeStore.getState()).toMatchObject({ forced: false, forcedKey: '' });

    system.set({ forced: true });
    const { forced, forcedKey } = useThemeStore.getState();
    expect(forced).toBe(true);
    expect(forcedKey.split('|')).toHaveLength(4);
    // Forced colours leave the user's choice and the resolved theme alone.
    expect(useThemeStore.getState()).toMatchObject({ pref: 'system', resolved: 'light' });

    // Another contrast theme changes the colours but not the query: the next focus notices.
    const probe = vi
      .spyOn(window, 'getComputedStyle')
      .mockReturnValue({ color: 'rgb(1, 2, 3)' } as CSSStyleDeclaration);
    window.dispatchEvent(new Event('focus'));
    expect(useThemeStore.getState().forcedKey).toBe(Array(4).fill('rgb(1, 2, 3)').join('|'));
    probe.mockReturnValue({ color: 'rgb(9, 9, 9)' } as CSSStyleDeclaration);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(useThemeStore.getState().forcedKey).toBe(Array(4).fill('rgb(9, 9, 9)').join('|'));
    probe.mockRestore();

    system.set({ forced: false });
    expect(useThemeStore.getState()).toMatchObject({ forced: false, forcedKey: '' });
  });

  it('reads a system colour from a probe element and leaves nothing behind', async () => {
    const { systemColor } = await loadPage(null);
    const before = document.body.childElementCount;
    expect(systemColor('rgb(10, 20, 30)')).toBe('rgb(10, 20, 30)');
    expect(document.body.childElementCount).toBe(before);
  });
});
