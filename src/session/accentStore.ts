// The interactive accent: the brand colour, or the system's accent where the user chose it and it stays legible.
import { create } from 'zustand';
import { contrastRatio, withOpacity, readLocalStorage, writeLocalStorage } from '../lib';
import { systemAccent, type AccentPalette, isDesktopHost } from '../platform';
import { useThemeStore, type ResolvedTheme } from './themeStore';

export type { AccentPalette } from '../platform';
export type AccentPref = 'system' | 'brand';

export const ACCENT_KEY = 'vellora.accent';

/** The seven colours of an accent, each written to its own style variable. */
export interface AccentSet {
  accent: string;
  hover: string;
  text: string;
  deep: string;
  bg: string;
  bgHover: string;
  on: string;
}

export const ACCENT_VARIABLES: Record<keyof AccentSet, string> = {
  accent: '--ko-accent',
  hover: '--ko-accent-hover',
  text: '--ko-accent-text',
  deep: '--ko-accent-deep',
  bg: '--ko-accent-bg',
  bgHover: '--ko-accent-bg-hover',
  on: '--ko-accent-on',
};

/** The surface text is judged against in each theme (the surface token's values). */
const SURFACE: Record<ResolvedTheme, string> = { light: '#ffffff', dark: '#232326' };
const WHITE = '#ffffff';
const BLACK = '#000000';
const MIN_CONTRAST = 4.5;

export interface AccentState {
  pref: AccentPref;
  /** The last palette the host answered. */
  system: AccentPalette | null;
  /** The set now applied; null while the style sheet's brand values are in force. */
  current: AccentSet | null;
  setPref: (pref: AccentPref) => void;
}

/** The accent set of a palette in a theme, or null when any of its text would not stay legible. */
export function pickAccent(palette: AccentPalette, theme: ResolvedTheme): AccentSet | null {
  const set: AccentSet =
    theme === 'light'
      ? {
          accent: palette.dark1,
          hover: palette.dark2,
          text: palette.dark2,
          deep: palette.dark3,
          bg: withOpacity(palette.dark1, 0.12),
          bgHover: withOpacity(palette.dark1, 0.18),
          on: WHITE,
        }
      : {
          accent: palette.light2,
          hover: palette.light3,
          text: palette.light3,
          deep: palette.light3,
          bg: withOpacity(palette.light2, 0.24),
          bgHover: withOpacity(palette.light2, 0.32),
          on: BLACK,
        };
  const surface = SURFACE[theme];
  const legible = [
    contrastRatio(set.on, set.accent),
    contrastRatio(set.on, set.hover),
    contrastRatio(set.text, surface),
    contrastRatio(set.deep, surface),
  ].every((ratio) => ratio >= MIN_CONTRAST);
  return legible ? set : null;
}

function applyAccent(): void {
  const { pref, system } = useAccentStore.getState();
  const current = pref === 'system' && system ? pickAccent(system, useThemeStore.getState().resolved) : null;
  const style = globalThis.document?.documentElement.style;
  for (const [member, variable] of Object.entries(ACCENT_VARIABLES)) {
    if (current) style?.setProperty(variable, current[member as keyof AccentSet]);
    else style?.removeProperty(variable);
  }
  useAccentStore.setState({ current });
}

export const useAccentStore = create<AccentState>()((set) => ({
  pref: readLocalStorage(ACCENT_KEY) === 'system' ? 'system' : 'brand',
  system: null,
  current: null,
  setPref: (pref) => {
    writeLocalStorage(ACCENT_KEY, pref);
    set({ pref });
    applyAccent();
  },
}));

/** The colour the painted board gives selected cards: the system accent in its theme's shade, or null. */
export function canvasSelectColor(): string | null {
  const { current } = useAccentStore.getState();
  if (!current) return null;
  return useThemeStore.getState().resolved === 'dark' ? current.text : current.accent;
}

async function refreshSystemAccent(): Promise<void> {
  let answer: AccentPalette | null;
  try {
    answer = await systemAccent();
  } catch {
    return; // the page keeps its look
  }
  if (JSON.stringify(answer ?? null) === JSON.stringify(useAccentStore.getState().system)) return;
  useAccentStore.setState({ system: answer ?? null });
  applyAccent();
}

/**
 * Follows the theme and, inside the desktop host, the system accent (again on every window focus).
 * Answers the function that stops following (for tests).
 */
export function installAccent(): () => void {
  const unsubscribe = useThemeStore.subscribe((state, previous) => {
    if (state.resolved !== previous.resolved) applyAccent();
  });
  applyAccent();
  if (!isDesktopHost()) return unsubscribe;
  const onFocus = () => void refreshSystemAccent();
  onFocus();
  globalThis.addEventListener?.('focus', onFocus);
  return () => {
    unsubscribe();
    globalThis.removeEventListener?.('focus', onFocus);
  };
}
