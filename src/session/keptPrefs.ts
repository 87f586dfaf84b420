// View preferences kept in local storage: read once at load, written 200 ms after a key's last change.
import { writeLocalStorage } from '../lib';

export { readLocalStorage } from '../lib';

export type WheelMode = 'auto' | 'zoom' | 'pan';

export const FULL_CARD_ZOOM_DEFAULT = 0.5;
export const FULL_CARD_ZOOM_OPTIONS = [0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.6, 0.75, 1] as const;
/** Upper bound of every source pane height. */
export const SOURCE_PANE_MAX_H = 4000;

export const KEPT_PREF_KEYS = {
  leftSidebarWidth: 'vellora.leftSidebar.width',
  aiPanelWidth: 'vellora.aiPanel.width',
  sourcePaneH: 'vellora.sourcePane.h',
  wheelMode: 'vellora.wheel.mode',
  fullCardZoom: 'vellora.fullCardZoom',
} as const;

export type KeptPrefName = keyof typeof KEPT_PREF_KEYS;

export interface KeptPrefs {
  leftSidebarWidth: number;
  aiPanelWidth: number;
  sourcePaneH: number;
  wheelMode: WheelMode;
  fullCardZoom: number;
}

export const WRITE_DELAY_MS = 200;

function readNumber(text: string | null, fallback: number): number {
  if (text === null || text.trim() === '') return fallback;
  const value = Number(text);
  return Number.isFinite(value) ? value : fallback;
}

export function readKeptPrefs(read: (key: string) => string | null): KeptPrefs {
  const wheel = read(KEPT_PREF_KEYS.wheelMode);
  return {
    leftSidebarWidth: readNumber(read(KEPT_PREF_KEYS.leftSidebarWidth), 360),
    aiPanelWidth: readNumber(read(KEPT_PREF_KEYS.aiPanelWidth), 360),
    sourcePaneH: readNumber(read(KEPT_PREF_KEYS.sourcePaneH), 360),
    wheelMode: wheel === 'zoom' || wheel === 'pan' ? wheel : 'auto',
    fullCardZoom: Math.min(1, Math.max(0.2, readNumber(read(KEPT_PREF_KEYS.fullCardZoom), FULL_CARD_ZOOM_DEFAULT))),
  };
}

const pendingWrites = new Map<string, ReturnType<typeof setTimeout>>();

/** Writes the value under the key once no change of that key came for WRITE_DELAY_MS. */
export function writeKeptPrefLater(name: KeptPrefName, value: number | WheelMode): void {
  const key = KEPT_PREF_KEYS[name];
  clearTimeout(pendingWrites.get(key));
  pendingWrites.set(
    key,
    setTimeout(() => {
      pendingWrites.delete(key);
      writeLocalStorage(key, String(value));
    }, WRITE_DELAY_MS),
  );
}
