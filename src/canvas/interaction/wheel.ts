// What one wheel event means on the board: scroll a region inside a card, pan, or zoom.

import { isMac } from '../../platform';
import { useUiStore, type WheelMode } from '../../session';

/** The fields of a wheel event these decisions read. */
export interface WheelInput {
  readonly deltaMode: number;
  readonly deltaX: number;
  readonly deltaY: number;
  readonly wheelDeltaY?: number;
}

const LINE_PX = 16;
// A single event can carry no more than this; larger values are noise or hostile and would throw the camera far.
const MAX_DELTA_PX = 10_000;

const finiteOr0 = (v: number) => (Number.isFinite(v) ? Math.max(-MAX_DELTA_PX, Math.min(MAX_DELTA_PX, v)) : 0);

/** The deltas in pixels: lines of 16 px, pages of the window's height; non-finite deltas count as 0. */
export function wheelPixels(e: WheelInput): { dx: number; dy: number } {
  const unit = e.deltaMode === 1 ? LINE_PX : e.deltaMode === 2 ? window.innerHeight : 1;
  return { dx: finiteOr0(e.deltaX * unit), dy: finiteOr0(e.deltaY * unit) };
}

/** For a wheel without Ctrl or Meta: true to pan, false to zoom. */
export function wheelIsPan(
  e: WheelInput,
  mode: WheelMode = useUiStore.getState().wheelMode,
  mac: boolean = isMac,
): boolean {
  if (mode === 'pan') return true;
  if (mode === 'zoom') return false;
  if (mac) return true;
  if (e.deltaMode !== 0) return false;
  if (e.deltaX !== 0) return true;
  const legacy = e.wheelDeltaY ?? 0;
  if (legacy !== 0 && legacy % 120 === 0) return false;
  return !(Math.abs(e.deltaY) >= 50);
}

/** Whether the element can scroll further in the direction of dy; within one pixel of the end it cannot. */
export function hasScrollRoom(el: Element, dy: number): boolean {
  if (dy > 0) return el.scrollHeight - el.clientHeight - el.scrollTop > 1;
  return el.scrollTop > 1;
}

/** The innermost scroll region under the point decides alone: it, when it has room, else none. */
export function scrollRegionAtPoint(scope: ParentNode, x: number, y: number, dy: number): Element | null {
  const regions = scope.querySelectorAll('[data-scroll-region]');
  for (let i = regions.length - 1; i >= 0; i--) {
    const region = regions[i]!;
    const r = region.getBoundingClientRect();
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
    return hasScrollRoom(region, dy) ? region : null;
  }
  return null;
}
