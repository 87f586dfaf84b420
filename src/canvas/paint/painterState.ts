// What the drawing surface keeps from one paint to the next: the last paint of each surface, which of a pair
// is shown, which are blank, the zoom last painted at and the kept card bitmaps.

import { createBitmapState, type BitmapState } from './cardBitmaps';
import type { PaintedFrame } from './scrollPaint';

export interface PainterState {
  lastZoom: number;
  readonly painted: WeakMap<HTMLCanvasElement, PaintedFrame>;
  /** The canvas of a pair that is shown; the first one until a pan swaps them. */
  readonly showing: WeakMap<HTMLCanvasElement, HTMLCanvasElement>;
  /** Surfaces whose whole backing store is clear. */
  readonly blank: WeakSet<HTMLCanvasElement>;
  readonly bitmaps: BitmapState;
}

export function createPainterState(): PainterState {
  return {
    lastZoom: Number.NaN,
    painted: new WeakMap(),
    showing: new WeakMap(),
    blank: new WeakSet(),
    bitmaps: createBitmapState(),
  };
}
