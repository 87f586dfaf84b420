// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { contrastRatio } from '../lib';
import type { AccentPalette } from '../platform';
import { installFakeSystem } from './themeTestKit';

const host = vi.hoisted(() => ({
  desktop: true,
  systemAccent: vi.fn(async (): Promise<unknown> => null),
}));
vi.mock('../platform/bridge', () => ({ isDesktopHost: () => host.desktop }));
vi.mock('../platform/window', () => ({ setWindowTheme: async () => {} }));
vi.mock('../platform/app', () => ({ systemAccent: host.systemAccent }));

const { pickAccent } = await import('./accentStore');

/** Every shade the same grey unless given. */
const palette = (grey: string, shades: Partial<AccentPalette> = {}): AccentPalette => ({
  accent: grey,
  light1: grey,
  light2: grey,
  light3: grey,
  dark1: grey,
  dark2: grey,
  dark3: grey,
  ...shades,
});

// #767676 and #8a8a8a sit just above 4.5 against the light and dark surfaces; #777777 and #898989 just below.
const BLUE: AccentPalette = {
  accent: '#0078d4',
  light1: '#4cc2ff',
  light2: '#99ebff',
  light3: '#bff1ff',
  dark1: '#005a9e',
  dark2: '#004275',
  dark3: '#002642',
};

describe('pickAccent', () => {
  it('measures contrast as WCAG 2.x does, and a malformed colour as 0', () => {
    expect(contrastRatio('#000000', '#FFFFFF')).toBeCloseTo(21);
    expect(contrastRatio('#767676', '#ffffff')).toBeGreaterThan(4.5);
    expect(contrastRatio('#777777', '#ffffff')).toBeLessThan(4.5);
    expect(contrastRatio('#8a8a8a', '#232326')).toBeGreaterThan(4.5);
    expect(contrastRatio('#898989', '#232326')).toBeLessThan(4.5);
    for (const bad of ['#fff', 'red', '#12345g', '', undefined, null]) expect(contrastRatio(bad, '#ffffff')).toBe(0);
  });

  it.each([
    ['light', palette('#767676'), true],
    ['light', palette('#767676', { dark1: '#777777' }), false], // white on the fill
    ['light', palette('#767676', { dark2: '#777777' }), false], // white on the hover fill, and the text
    ['light', palette('#767676', { dark3: '#777777' }), false], // the deep text
    ['light', palette('#767676', { light2: '#fff', light3: 'nope', accent: '' }), true], // light shades unused
    ['dark', palette('#8a8a8a'), true],
    ['dark', palette('#8a8a8a', { light3: '#898989' }), false],
    ['dark', palette('#8a8a8a', { light2: '#333333' }), false], // black on a dark fill
    ['dark', palette('#8a8a8a', { dark1: '#ffffff', light1: 'x' }), true], // dark shades and light1 unused
    ['light', BLUE, true],
    ['dark', BLUE, true],
    ['light', palette('#767676', { dark1: '#76767' }), false],
    ['dark', { accent: '#0078d4' } as AccentPalette, false], // shades missing
  ] as const)('%s theme, palette %j: legible %s', (theme, shades, legible) => {
    expect(pickAccent(shades, theme) !== null).toBe(legible);
  });

  it('builds the light set from the dark shades and the dark set from the light shades', () => {
    expect(pickAccent(BLUE, 'light')).toEqual({
      accent: '#005a9e',
      hover: '#004275',
      text: '#004275',
      deep: '#002642',
      bg: 'rgba(0, 90, 158, 0.12)',
      bgHover: 'rgba(0, 90, 158, 0.18)',
      on: '#ffffff',
    });
    expect(pickAccent(BLUE, 'dark')).toEqual({
      accent: '#99ebff',
      hover: '#bff1ff',
      text: '#bff1ff',
      deep: '#bff1ff',
      bg: 'rgba(153, 235, 255, 0.24)',
      bgHover: 'rgba(153, 235, 255, 0.32)',
      on: '#000000',
    });
  });
});

describe('the applied accent', () => {
  let uninstall: () => void = () => {};
  const inline = (name: string) => document.documentElement.style.getPropertyValue(name);

  /** A fresh page load with the stored accent and theme choices, the theme installed first. */
  async function loadPage(accent: string | null, theme = 'light') {
    vi.resetModules();
    localStorage.clear();
    if (accent !== null) localStorage.setItem('vellora.accent', accent);
    localStorage.setItem('vellora.theme', theme);
    document.documentElement.removeAttribute('style');
    installFakeSystem();
    const themeModule = await import('./themeStore');
    const accentModule = await import('./accentStore');
    const stopTheme = themeModule.installTheme();
    const stopAccent = accentModule.installAccent();
    uninstall = () => (stopAccent(), stopTheme());
    return { ...themeModule, ...accentModule };
  }

  /** Lets the host's answer arrive. */
  const settle = () => new Promise((r) => setTimeout(r, 0));

  beforeEach(() => {
    host.desktop = true;
    host.systemAccent.mockReset().mockResolvedValue(BLUE);
  });
  afterEach(() => uninstall());

  it('sets the seven variables from the system palette, and swaps shades with the theme without asking again', async () => {
    const { useAccentStore, useThemeStore, canvasSelectColor } = await loadPage('system');
    await settle();
    expect(useAccentStore.getState().system).toEqual(BLUE);
    expect([inline('--ko-accent'), inline('--ko-accent-bg'), inline('--ko-accent-on')]).toEqual([
      '#005a9e',
      'rgba(0, 90, 158, 0.12)',
      '#ffffff',
    ]);
    expect(canvasSelectColor()).toBe('#005a9e');

    useThemeStore.getState().setPref('dark');
    expect(inline('--ko-accent')).toBe('#99ebff');
    expect(canvasSelectColor()).toBe('#bff1ff');
    expect(host.systemAccent).toHaveBeenCalledTimes(1);
  });

  it('falls back to the brand where the other theme’s shades are not legible', async () => {
    host.systemAccent.mockResolvedValue(palette('#767676', { light3: '#898989' }));
    const { useAccentStore, useThemeStore, canvasSelectColor } = await loadPage('system');
    await settle();
    expect(useAccentStore.getState().current?.accent).toBe('#767676');
    useThemeStore.getState().setPref('dark');
    expect(useAccentStore.getState().current).toBeNull();
    expect(inline('--ko-accent')).toBe('');
    expect(canvasSelectColor()).toBeNull();
  });

  it.each(['brand', 'System', 'garbage'])('stored "%s" keeps the brand accent', async (stored) => {
    const { useAccentStore } = await loadPage(stored);
    await settle();
    expect(useAccentStore.getState()).toMatchObject({ pref: 'brand', current: null });
    expect(inline('--ko-accent')).toBe('');
  });

  it('switching the choice applies or removes the system accent at once and keeps it', async () => {
    const { useAccentStore } = await loadPage(null);
    await settle();
    useAccentStore.getState().setPref('system');
    expect(inline('--ko-accent')).toBe('#005a9e');
    expect(localStorage.getItem('vellora.accent')).toBe('system');
    useAccentStore.getState().setPref('brand');
    expect(inline('--ko-accent')).toBe('');
    expect(useAccentStore.getState().current).toBeNull();
  });

  it('asks again on focus: the same answer changes nothing, null or a failure behave as told', async () => {
    const { useAccentStore } = await loadPage('system');
    await settle();
    const applied = useAccentStore.getState().current;
    const updates = vi.fn();
    const unsubscribe = useAccentStore.subscribe(updates);

    host.systemAccent.mockResolvedValue({ ...BLUE });
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(updates).not.toHaveBeenCalled();

    host.systemAccent.mockRejectedValue(new Error('D-Bus gone'));
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(useAccentStore.getState().current).toBe(applied);

    host.systemAccent.mockResolvedValue(null);
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(useAccentStore.getState()).toMatchObject({ system: null, current: null });
    expect(inline('--ko-accent')).toBe('');
    unsubscribe();
  });

  it('ignores a malformed palette from the desktop', async () => {
    host.systemAccent.mockResolvedValue({ accent: '#0078d4', dark1: 'blue', dark2: 42 });
    const { useAccentStore } = await loadPage('system');
    await settle();
    expect(useAccentStore.getState().current).toBeNull();
    expect(inline('--ko-accent')).toBe('');
  });

  it('never asks the host outside the desktop program', async () => {
    host.desktop = false;
    const { useAccentStore } = await loadPage('system');
    await settle();
    window.dispatchEvent(new Event('focus'));
    expect(host.systemAccent).not.toHaveBeenCalled();
    expect(useAccentStore.getState()).toMatchObject({ pref: 'system', system: null, current: null });
  });
});
