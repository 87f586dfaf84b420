import { useCallback, useEffect, useRef } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';

export interface ResizableWidthOptions {
  readonly initial: number;
  readonly min: number;
  readonly max: number;
  /** The window edge the panel sits on: dragging away from it widens the panel. */
  readonly side: 'left' | 'right';
  readonly onChange: (width: number) => void;
}

export function resizedWidth(start: number, dx: number, o: Pick<ResizableWidthOptions, 'min' | 'max' | 'side'>) {
  const raw = o.side === 'left' ? start + dx : start - dx;
  return Math.min(o.max, Math.max(o.min, raw));
}

/** The drag of a side panel's resize handle. */
export function useResizableWidth(options: ResizableWidthOptions): {
  onPointerDown: (e: ReactPointerEvent) => void;
} {
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  const onPointerDown = useCallback((e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const startX = e.clientX;
    const startW = latest.current.initial;
    const body = document.body.style;
    const before = { cursor: body.cursor, userSelect: body.userSelect };
    body.cursor = 'ew-resize';
    body.userSelect = 'none';
    const onMove = (m: PointerEvent) =>
      latest.current.onChange(resizedWidth(startW, m.clientX - startX, latest.current));
    const end = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
      body.cursor = before.cursor;
      body.userSelect = before.userSelect;
      stop.current = null;
    };
    stop.current?.();
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    stop.current = end;
  }, []);
  return { onPointerDown };
}
