// The look the board paints in, from the theme and accent stores.

import { canvasSelectColor, useAccentStore, systemColor, useThemeStore } from '../../session';

export { systemColor };

export interface BoardLook {
  readonly resolved: 'light' | 'dark';
  readonly forced: boolean;
  readonly forcedKey: string;
}

export function boardLook(): BoardLook {
  const { resolved, forced, forcedKey } = useThemeStore.getState();
  return { resolved, forced, forcedKey };
}

/** The system accent in its theme's shade; null while the brand colour is in force. */
export function themeAccentColor(): string | null {
  return canvasSelectColor();
}

/** Calls back whenever the theme, the forced-colour mode or the accent changes. */
export function subscribeBoardLook(onChange: () => void): () => void {
  const stopTheme = useThemeStore.subscribe(onChange);
  const stopAccent = useAccentStore.subscribe(onChange);
  return () => {
    stopTheme();
    stopAccent();
  };
}
