// Aligning and distributing boxes. Boxes are as the board draws them: a collapsed card is its bar.

export interface LayoutBox {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export type Alignment = 'left' | 'hcenter' | 'right' | 'top' | 'vmiddle' | 'bottom';
export type Axis = 'x' | 'y';

interface Target {
  readonly id: string;
  readonly x: number;
  readonly y: number;
}

const size = (b: LayoutBox, axis: Axis) => (axis === 'x' ? b.width : b.height);

/** Unrounded targets; fewer than two boxes give none. */
export function alignTargets(boxes: readonly LayoutBox[], how: Alignment): Target[] {
  if (boxes.length < 2) return [];
  const axis: Axis = how === 'left' || how === 'hcenter' || how === 'right' ? 'x' : 'y';
  const lo = Math.min(...boxes.map((b) => b[axis]));
  const hi = Math.max(...boxes.map((b) => b[axis] + size(b, axis)));
  const at = (b: LayoutBox): number => {
    if (how === 'left' || how === 'top') return lo;
    if (how === 'right' || how === 'bottom') return hi - size(b, axis);
    return (lo + hi) / 2 - size(b, axis) / 2;
  };
  return boxes.map((b) => (axis === 'x' ? { id: b.id, x: at(b), y: b.y } : { id: b.id, x: b.x, y: at(b) }));
}

/** Equal gaps between the first and last box along the axis; none with fewer than three or overlap. */
export function distributeTargets(boxes: readonly LayoutBox[], axis: Axis): Target[] {
  if (boxes.length < 3) return [];
  const sorted = [...boxes].sort((a, b) => a[axis] - b[axis]);
  const first = sorted[0]!;
  const last = sorted.at(-1)!;
  const between = sorted.slice(1, -1);
  const start = first[axis] + size(first, axis);
  const free = last[axis] - start - between.reduce((sum, b) => sum + size(b, axis), 0);
  if (free < 0) return [];
  const gap = free / (between.length + 1);
  let pos = start + gap;
  return between.map((b) => {
    const target = axis === 'x' ? { id: b.id, x: pos, y: b.y } : { id: b.id, x: b.x, y: pos };
    pos += size(b, axis) + gap;
    return target;
  });
}
