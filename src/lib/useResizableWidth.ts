// Width dragging of a side panel by a handle on its inner edge.
import { useCallback, useRef } from 'react';

export interface ResizableWidthOptions {
  initial: number;
  min: number;
  max: number;
  /** The window side the panel sits on: dragging away from that side widens it. */
  side: 'left' | 'right';
  onChange: (width: number) => void;
}

export function useResizableWidth({ initial, min, max, side, onChange }: ResizableWidthOptions) {
  const latest = useRef({ initial, min, max, side, onChange });
  latest.current = { initial, min, max, side, onChange };
  return useCallback((event: React.PointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = latest.current.initial;
    const body = document.body.style;
    const before = { cursor: body.cursor, userSelect: body.userSelect };
    body.cursor = 'ew-resize';
    body.userSelect = 'none';
    const move = (e: PointerEvent) => {
      const { min: lo, max: hi, side: at, onChange: report } = latest.current;
      const dx = e.clientX - startX;
      report(Math.min(hi, Math.max(lo, at === 'left' ? startWidth + dx : startWidth - dx)));
    };
    const end = () => {
      body.cursor = before.cursor;
      body.userSelect = before.userSelect;
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
  }, []);
}
