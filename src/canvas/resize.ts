import type { Box } from '../store';

export type ResizeDirection = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

export interface ResizeLimits {
  readonly minW: number;
  readonly minH: number;
  readonly maxW: number;
  readonly maxH: number;
}

const CURSORS: Record<ResizeDirection, string> = {
  n: 'ns-resize',
  s: 'ns-resize',
  e: 'ew-resize',
  w: 'ew-resize',
  ne: 'nesw-resize',
  sw: 'nesw-resize',
  nw: 'nwse-resize',
  se: 'nwse-resize',
};

export function cursorFor(direction: ResizeDirection): string {
  return CURSORS[direction];
}

const within = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

/** The box after moving the edges of `direction` by (dx, dy); the opposite edges stay put. */
export function applyResize(start: Box, direction: ResizeDirection, dx: number, dy: number, limits: ResizeLimits): Box {
  let { x, y, width, height } = start;
  if (direction.includes('e')) width = within(start.width + dx, limits.minW, limits.maxW);
  if (direction.includes('w')) {
    width = within(start.width - dx, limits.minW, limits.maxW);
    x = start.x + start.width - width;
  }
  if (direction.includes('s')) height = within(start.height + dy, limits.minH, limits.maxH);
  if (direction.includes('n')) {
    height = within(start.height - dy, limits.minH, limits.maxH);
    y = start.y + start.height - height;
  }
  return { x, y, width, height };
}
