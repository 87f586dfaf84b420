// Text that streams in faster than the screen draws, handed on at most once per frame: one store update
// and one render a frame, however many pieces arrived in it.

export interface TextPerFrame {
  add(piece: string): void;
  /** Hands on what is waiting now, e.g. before the stream's end is recorded. */
  flush(): void;
}

export function textPerFrame(deliver: (text: string) => void): TextPerFrame {
  let pending = '';
  let frame: number | null = null;
  const flush = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
    if (pending === '') return;
    const text = pending;
    pending = '';
    deliver(text);
  };
  return {
    add(piece) {
      pending += piece;
      frame ??= requestAnimationFrame(flush);
    },
    flush,
  };
}
