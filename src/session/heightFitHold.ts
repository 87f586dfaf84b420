// While a drag writes the card store once a frame, a card's height fit (a card mounting as it is dragged or
// scrolled into view) waits for the drag's next write instead of publishing a second update in the same frame.

const held = new Map<string, number>();
let wake: (() => void) | null = null;

/** Holds height fits from now on; `onHeld` hears each so the holder writes in the next frame. Answers the stop. */
export function holdHeightFits(onHeld: () => void): () => void {
  wake = onHeld;
  return () => {
    if (wake === onHeld) wake = null;
  };
}

/** Keeps the fit for the holder's next write and answers true, or answers false when nothing holds fits. */
export function holdHeightFit(cardId: string, height: number): boolean {
  if (!wake) return false;
  held.set(cardId, height);
  wake();
  return true;
}

/** The fits held since the last call, by card id; null when there are none. */
export function takeHeldHeightFits(): ReadonlyMap<string, number> | null {
  if (held.size === 0) return null;
  const fits = new Map(held);
  held.clear();
  return fits;
}
