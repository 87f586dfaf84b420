// Where a link runs: from the middle of a side of one box to the middle of a side of the other, as a
// cubic curve that bends by at least 40 world pixels.

import { isCollapsed, type Placement, type Section } from '../store';

export interface NodeBox {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface Curve {
  readonly x1: number;
  readonly y1: number;
  readonly c1x: number;
  readonly c1y: number;
  readonly c2x: number;
  readonly c2y: number;
  readonly x2: number;
  readonly y2: number;
}

export const COLLAPSED_CARD_H = 42;
const MIN_OFFSET = 40;

export function visibleH(p: Placement): number {
  return isCollapsed(p) ? COLLAPSED_CARD_H : p.height;
}

export function resolveNodeBox(
  id: string,
  kind: 'card' | 'section' | undefined,
  placements: ReadonlyMap<string, Placement>,
  sections: ReadonlyMap<string, Section>,
): NodeBox | null {
  if (kind === 'section') return sections.get(id) ?? null;
  const p = placements.get(id);
  return p ? { x: p.x, y: p.y, width: p.width, height: visibleH(p) } : null;
}

export function rectBoundary(box: NodeBox, tx: number, ty: number): { x: number; y: number } {
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const dx = tx - cx;
  const dy = ty - cy;
  if (dx === 0 && dy === 0) return { x: cx, y: cy };
  if (Math.abs(dx) >= Math.abs(dy)) return { x: dx >= 0 ? box.x + box.width : box.x, y: cy };
  return { x: cx, y: dy >= 0 ? box.y + box.height : box.y };
}

export function bezierBetween(x1: number, y1: number, x2: number, y2: number): Curve {
  const dx = x2 - x1;
  const dy = y2 - y1;
  if (Math.abs(dx) >= Math.abs(dy)) {
    const offset = (dx < 0 ? -1 : 1) * Math.max(Math.abs(dx) * 0.5, MIN_OFFSET);
    return { x1, y1, c1x: x1 + offset, c1y: y1, c2x: x2 - offset, c2y: y2, x2, y2 };
  }
  const offset = (dy < 0 ? -1 : 1) * Math.max(Math.abs(dy) * 0.5, MIN_OFFSET);
  return { x1, y1, c1x: x1, c1y: y1 + offset, c2x: x2, c2y: y2 - offset, x2, y2 };
}

export function linkCurve(from: NodeBox, to: NodeBox): Curve {
  const start = rectBoundary(from, to.x + to.width / 2, to.y + to.height / 2);
  const end = rectBoundary(to, from.x + from.width / 2, from.y + from.height / 2);
  return bezierBetween(start.x, start.y, end.x, end.y);
}

export function bezierD(c: Curve): string {
  return `M ${c.x1},${c.y1} C ${c.c1x},${c.c1y} ${c.c2x},${c.c2y} ${c.x2},${c.y2}`;
}

export function bezierPath(x1: number, y1: number, x2: number, y2: number): string {
  return bezierD(bezierBetween(x1, y1, x2, y2));
}
