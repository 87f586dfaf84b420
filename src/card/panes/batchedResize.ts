// One ResizeObserver for many elements. Every element's measuring runs before any element's writing, so a
// frame in which many cards mount or resize reads a clean layout once instead of forcing one per card.

/** Reads the layout and returns the write to make once every element has been read, if any. */
export type Measure = () => (() => void) | undefined;

const measures = new Map<Element, Measure>();
let observer: ResizeObserver | null = null;

function deliver(entries: readonly ResizeObserverEntry[]): void {
  const writes: (() => void)[] = [];
  for (const entry of entries) {
    const write = measures.get(entry.target)?.();
    if (write) writes.push(write);
  }
  for (const write of writes) write();
}

/** Calls `measure` once the element is first laid out and after each change of its size; returns the stop. */
export function observeResize(element: Element, measure: Measure): () => void {
  observer ??= new ResizeObserver(deliver);
  measures.set(element, measure);
  observer.observe(element);
  return () => {
    measures.delete(element);
    observer?.unobserve(element);
  };
}
