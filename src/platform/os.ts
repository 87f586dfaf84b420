// What the page knows of the operating system it runs on.

/** True when the platform text (or, when that is empty, the user agent) names a Mac. */
export function detectMac(platform: string | undefined, userAgent: string | undefined): boolean {
  return /mac/i.test(platform || userAgent || '');
}

/** Key names shown to the user read "⌘" instead of "Ctrl" where this holds. */
export const isMac: boolean = detectMac(globalThis.navigator?.platform, globalThis.navigator?.userAgent);

/** False when the desktop host draws on the CPU: WebKit then leaves backdrop filters out, whatever
 * `@supports` says. A plain browser and a composited web view draw them. */
export function drawsBackdropBlur(): boolean {
  return (globalThis as { __TAVIK_RENDERING__?: string }).__TAVIK_RENDERING__ !== 'software';
}
