// Links in card text open outside the program, and only with a scheme that cannot run or read
// anything locally.
import { isDesktopHost, openUrl } from '../../platform';

const SAFE_SCHEME_RE = /^(?:https?|mailto):/i;

export function isSafeUrl(url: string): boolean {
  return SAFE_SCHEME_RE.test(url.trim());
}

/**
 * Opens a link with the system's handler. On the desktop only the host's shell-open is used: a page
 * must never open inside the program's own window. Never fails to its caller.
 */
export async function openExternal(link: string): Promise<void> {
  if (!isSafeUrl(link)) return;
  const url = link.trim();
  if (isDesktopHost()) {
    try {
      await openUrl(url);
    } catch (error) {
      console.warn('[openExternal] 無法開啟連結', error);
    }
    return;
  }
  try {
    window.open(url, '_blank', 'noopener,noreferrer');
  } catch {
    // Nothing more to try.
  }
}
