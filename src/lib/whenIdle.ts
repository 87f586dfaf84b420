/** Without idle callbacks, work after a frame takes at most this long. */
const FALLBACK_MS = 4;

/**
 * Runs `work` once the page is idle, with a clock of the milliseconds it may still take; answers a function that
 * cancels it. Where the runtime has no idle callbacks, it runs as a task of its own with a few milliseconds.
 */
export function whenIdle(work: (timeLeft: () => number) => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const handle = requestIdleCallback((deadline) => work(() => deadline.timeRemaining()));
    return () => cancelIdleCallback(handle);
  }
  const handle = setTimeout(() => {
    const until = performance.now() + FALLBACK_MS;
    work(() => until - performance.now());
  }, 0);
  return () => clearTimeout(handle);
}
