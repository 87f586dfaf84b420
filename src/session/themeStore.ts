// The light or dark look, chosen by the user or following the system, and the system's forced colours.
import { create } from 'zustand';
import { readLocalStorage, writeLocalStorage } from '../lib';
import { isDesktopHost, setWindowTheme } from '../platform';

export type ThemePref = 'system' | 'light' | 'dark';
export type ResolvedTheme = 'light' | 'dark';

export const THEME_KEY = 'vellora.theme';
const DARK_QUERY = '(prefers-color-scheme: dark)';
const FORCED_QUERY = '(forced-colors: active)';
/** The system colours whose values tell one contrast theme from another. */
const FORCED_KEY_COLOURS = ['Canvas', 'CanvasText', 'Highlight', 'GrayText'] as const;

export interface ThemeState {
  pref: ThemePref;
  resolved: ResolvedTheme;
  /** The system's forced-colour (high-contrast) mode is on. */
  forced: boolean;
  /** The system colours in forced-colour mode, joined by "|"; empty when the mode is off. */
  forcedKey: string;
  setPref: (pref: ThemePref) => void;
}

function queryMatches(query: string): boolean {
  return globalThis.matchMedia?.(query).matches ?? false;
}

function readPref(): ThemePref {
  const stored = readLocalStorage(THEME_KEY);
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

export function resolveTheme(pref: ThemePref, systemDark: boolean): ResolvedTheme {
  if (pref !== 'system') return pref;
  return systemDark ? 'dark' : 'light';
}

function applyTheme(pref: ThemePref, resolved: ResolvedTheme): void {
  globalThis.document?.documentElement.setAttribute('data-theme', resolved);
  if (!isDesktopHost()) return;
  // The window's own frame follows; the page never waits for it and keeps its look when it fails.
  setWindowTheme(pref === 'system' ? null : pref).then(
    // The web view's scheme follows the window's: leaving "dark" for "system", it may turn light again
    // between two of the web view's checks of the followed query, which then announces no change.
    () => {
      if (pref === 'system') followSystemScheme();
    },
    () => {},
  );
}

/** While the choice is "system", shows the system's scheme as the web view reports it now. */
function followSystemScheme(): void {
  if (useThemeStore.getState().pref !== 'system') return;
  const next = resolveTheme('system', queryMatches(DARK_QUERY));
  // The window already follows the system by itself: only the page changes.
  globalThis.document?.documentElement.setAttribute('data-theme', next);
  if (useThemeStore.getState().resolved !== next) useThemeStore.setState({ resolved: next });
}

export const useThemeStore = create<ThemeState>()((set) => {
  const pref = readPref();
  return {
    pref,
    resolved: resolveTheme(pref, queryMatches(DARK_QUERY)),
    forced: queryMatches(FORCED_QUERY),
    forcedKey: '',
    setPref: (next) => {
      writeLocalStorage(THEME_KEY, next);
      const resolved = resolveTheme(next, queryMatches(DARK_QUERY));
      applyTheme(next, resolved);
      set({ pref: next, resolved });
    },
  };
});

/** The computed value (an rgb() text) of a system colour keyword such as "Canvas". */
export function systemColor(keyword: string): string {
  const body = document.body;
  const probe = document.createElement('span');
  probe.style.color = keyword;
  probe.style.display = 'none';
  body.appendChild(probe);
  const value = getComputedStyle(probe).color;
  probe.remove();
  return value;
}

// Held here while followed: the web view may collect a query list that only a listener refers to,
// and its changes would go unheard.
const followedQueries = new Set<MediaQueryList>();

function syncForced(): void {
  const forced = queryMatches(FORCED_QUERY);
  const forcedKey = forced && globalThis.document?.body ? FORCED_KEY_COLOURS.map(systemColor).join('|') : '';
  const state = useThemeStore.getState();
  if (state.forced !== forced || state.forcedKey !== forcedKey) useThemeStore.setState({ forced, forcedKey });
}

/**
 * Applies the stored choice before the first render and follows the system's colour scheme and forced
 * colours from then on. Answers the function that stops following (for tests).
 */
export function installTheme(): () => void {
  const { pref, resolved } = useThemeStore.getState();
  applyTheme(pref, resolved);

  const dark = globalThis.matchMedia?.(DARK_QUERY);
  dark?.addEventListener('change', followSystemScheme);

  // Switching between two contrast themes leaves the query as it was: focus and visibility re-read the colours.
  syncForced();
  const forced = globalThis.matchMedia?.(FORCED_QUERY);
  const onVisible = () => {
    if (document.visibilityState === 'visible') syncForced();
  };
  forced?.addEventListener('change', syncForced);
  globalThis.addEventListener?.('focus', syncForced);
  globalThis.document?.addEventListener('visibilitychange', onVisible);

  for (const query of [dark, forced]) if (query) followedQueries.add(query);

  return () => {
    followedQueries.clear();
    dark?.removeEventListener('change', followSystemScheme);
    forced?.removeEventListener('change', syncForced);
    globalThis.removeEventListener?.('focus', syncForced);
    globalThis.document?.removeEventListener('visibilitychange', onVisible);
  };
}
