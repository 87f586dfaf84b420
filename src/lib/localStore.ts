// Local storage that never throws: a locked-down web view, or none at all in tests.

/** The stored text, or null where there is none or the storage cannot be read. */
export function readLocalStorage(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** A value that cannot be kept is only lost at the next start, so failures are ignored. */
export function writeLocalStorage(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // ignored, see above
  }
}
