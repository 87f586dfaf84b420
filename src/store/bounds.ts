import type { Bounds, Box } from './types';

/**
 * Bounds enclosing every stored box (a collapsed card counts with its stored height), or null when
 * there is none. Boxes with non-finite numbers, or whose far edge overflows, are skipped so a damaged
 * row never yields a NaN camera.
 */
export function cardBounds(boxes: Iterable<Box>): Bounds | null {
  let bounds: Bounds | null = null;
  for (const box of boxes) {
    const right = box.x + box.width;
    const bottom = box.y + box.height;
    if (![box.x, box.y, right, bottom].every(Number.isFinite)) continue;
    bounds = bounds
      ? {
          minX: Math.min(bounds.minX, box.x),
          minY: Math.min(bounds.minY, box.y),
          maxX: Math.max(bounds.maxX, right),
          maxY: Math.max(bounds.maxY, bottom),
        }
      : { minX: box.x, minY: box.y, maxX: right, maxY: bottom };
  }
  return bounds;
}
