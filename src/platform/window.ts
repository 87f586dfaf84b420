// The page's own window: its theme, its close request and its end.
import { invoke } from './bridge';
import { listen } from './event';

/** The host's event for a close request of the window (its close button, or the exit rule). */
const CLOSE_REQUESTED = 'close-requested';

export interface CloseRequest {
  /** Keeps the window open; the handler then destroys it itself when it is done. */
  preventDefault(): void;
}

/** Closes the window at once, without a close request; the program ends with its last window. */
export async function destroyWindow(): Promise<void> {
  await invoke('window.destroy');
}

/** The look of the window's own parts: light, dark, or null to follow the system. */
export async function setWindowTheme(theme: 'light' | 'dark' | null): Promise<void> {
  await invoke('window.set_theme', { theme });
}

/**
 * While listening, a close request goes to handler instead of closing the window. A handler that
 * does not call preventDefault lets the window close right after it returns. Resolves to the unlisten.
 */
export function onCloseRequested(handler: (request: CloseRequest) => void | Promise<void>): Promise<() => void> {
  return listen<null>(CLOSE_REQUESTED, async () => {
    let prevented = false;
    await handler({ preventDefault: () => (prevented = true) });
    if (!prevented) await destroyWindow();
  });
}
