// A pan of the low tier moves the last paint by whole device pixels and paints only the strips it uncovers.
// The camera is snapped to device pixels for these paints, so that a moved frame and a fresh strip meet
// without a seam.

import type { Camera } from '../camera';
import type { ScreenBox } from './fullLook';

/** What a paint of one surface was made with. */
export interface PaintedFrame {
  readonly x: number;
  readonly y: number;
  readonly zoom: number;
  readonly dpr: number;
  readonly w: number;
  readonly h: number;
  /** Painted in the low tier at rest, with the camera snapped: a frame later paints may move. */
  readonly movable: boolean;
  readonly ids: readonly string[];
}

/** Outlines and dashed borders reach this far outside a card's box. */
export const OUTLINE_REACH = 4;

export function snapCamera(cam: Camera, dpr: number): Camera {
  return { x: Math.round(cam.x * dpr) / dpr, y: Math.round(cam.y * dpr) / dpr, zoom: cam.zoom };
}

export interface Scroll {
  /** Shift in device pixels. */
  readonly dx: number;
  readonly dy: number;
  /** The uncovered strips, and a band along each edge the picture moves out of, in board pixels. */
  readonly strips: readonly ScreenBox[];
  /** The moved part, in board pixels. */
  readonly kept: ScreenBox;
}

/**
 * The move from `before` to a paint of `now`, or null when the frame must be painted whole: another zoom,
 * pixel ratio or size, a last paint that was not movable, or a move past the whole surface. A long move still
 * moves the picture, so that a paint costs in proportion to what the move uncovers: the slower a machine's
 * frames, the longer each frame's move.
 */
export function scrollBetween(before: PaintedFrame | undefined, now: PaintedFrame): Scroll | null {
  if (!before?.movable || !now.movable) return null;
  if (before.zoom !== now.zoom || before.dpr !== now.dpr || before.w !== now.w || before.h !== now.h) return null;
  const { dpr, w, h } = now;
  const dx = Math.round((now.x - before.x) * dpr);
  const dy = Math.round((now.y - before.y) * dpr);
  if (Math.abs(dx) >= w * dpr || Math.abs(dy) >= h * dpr) return null;
  const sx = dx / dpr;
  const sy = dy / dpr;
  const strips: ScreenBox[] = [];
  if (sx > 0) strips.push({ x: 0, y: 0, w: sx, h });
  if (sx < 0) strips.push({ x: w + sx, y: 0, w: -sx, h });
  if (sy > 0) strips.push({ x: 0, y: 0, w, h: sy });
  if (sy < 0) strips.push({ x: 0, y: h + sy, w, h: -sy });
  // A card that leaves the view is no longer painted, but its outline or the last pixel of its bitmap may
  // reach in from beyond the edge: painted again, the band shows what a whole paint would.
  const band = Math.min(Math.ceil(OUTLINE_REACH * dpr) / dpr, w, h);
  if (sx < 0) strips.push({ x: 0, y: 0, w: band, h });
  if (sx > 0) strips.push({ x: w - band, y: 0, w: band, h });
  if (sy < 0) strips.push({ x: 0, y: 0, w, h: band });
  if (sy > 0) strips.push({ x: 0, y: h - band, w, h: band });
  const kept = { x: Math.max(0, sx), y: Math.max(0, sy), w: w - Math.abs(sx), h: h - Math.abs(sy) };
  return { dx, dy, strips, kept };
}

/**
 * The part of the surface a card's outline can touch, grown out to whole device pixels so that clearing and
 * painting it again leaves no blended seam at its edges; null when it lies off the surface.
 */
export function outlineRegion(box: ScreenBox, w: number, h: number, dpr: number): ScreenBox | null {
  const x0 = Math.max(0, Math.floor((box.x - OUTLINE_REACH) * dpr) / dpr);
  const y0 = Math.max(0, Math.floor((box.y - OUTLINE_REACH) * dpr) / dpr);
  const x1 = Math.min(w, Math.ceil((box.x + box.w + OUTLINE_REACH) * dpr) / dpr);
  const y1 = Math.min(h, Math.ceil((box.y + box.h + OUTLINE_REACH) * dpr) / dpr);
  return x1 > x0 && y1 > y0 ? { x: x0, y: y0, w: x1 - x0, h: y1 - y0 } : null;
}

const area = (r: ScreenBox) => r.w * r.h;

function unionOf(a: ScreenBox, b: ScreenBox): ScreenBox {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

/**
 * Fewer parts covering at least the same pixels: neighbours whose joint box is no larger than the two together
 * (a column or a row of overlapping outline boxes) become that box. Every shape clipped to a part, and every
 * link tested against the parts, then costs a few rectangles instead of one per card.
 */
export function mergeRegions(regions: readonly ScreenBox[]): ScreenBox[] {
  let list = [...regions];
  const byColumn = (a: ScreenBox, b: ScreenBox) => a.x - b.x || a.y - b.y;
  const byRow = (a: ScreenBox, b: ScreenBox) => a.y - b.y || a.x - b.x;
  for (const order of [byColumn, byRow]) {
    list.sort(order);
    const merged: ScreenBox[] = [];
    for (const region of list) {
      const last = merged[merged.length - 1];
      const union = last && unionOf(last, region);
      if (union && area(union) <= area(last) + area(region)) merged[merged.length - 1] = union;
      else merged.push(region);
    }
    list = merged;
  }
  return list;
}

export function overlaps(a: ScreenBox, b: ScreenBox, margin = 0): boolean {
  return a.x - margin < b.x + b.w && b.x < a.x + a.w + margin && a.y - margin < b.y + b.h && b.y < a.y + a.h + margin;
}

/** Moves the surface's pixels by the scroll; the strips are left as they were, for the caller to clear. */
export function moveFrame(ctx: CanvasRenderingContext2D, canvas: HTMLCanvasElement, scroll: Scroll, dpr: number) {
  const { kept } = scroll;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.beginPath();
  ctx.rect(kept.x * dpr, kept.y * dpr, kept.w * dpr, kept.h * dpr);
  ctx.clip();
  // Inside the clip the moved pixels replace the old ones, transparent ones included.
  ctx.globalCompositeOperation = 'copy';
  ctx.drawImage(canvas, scroll.dx, scroll.dy);
  ctx.restore();
}
