// Whether the system asks for reduced motion: flights, fades and animations then jump to their end.

// One query list, kept: its `matches` follows the system setting, and asking `matchMedia` anew on every
// paint and tier decision costs a style-query parse each time.
let reducedMotionQuery: MediaQueryList | null | undefined;

export function reducedMotion(): boolean {
  if (reducedMotionQuery === undefined) {
    if (typeof window === 'undefined') return false;
    reducedMotionQuery = window.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  }
  return !!reducedMotionQuery?.matches;
}
