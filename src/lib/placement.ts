// Where menus, popovers and tooltips go: beside what opened them and always inside the window.
import { useLayoutEffect, type RefObject } from 'react';

/** A box in window pixels; a point is a box of no size. */
export interface Anchor {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

export interface Placement {
  readonly left: number;
  readonly top: number;
  /** Set when the box is taller than the window: it takes the window's height and scrolls. */
  readonly maxHeight: number | null;
  /** The corner it grows from, for the pop-in. */
  readonly origin: string;
}

export interface PlacementOptions {
  /** Space between the anchor and the box. */
  readonly gap?: number;
  /** Which edges line up: the box's left with the anchor's left, their centres, or the right edges. */
  readonly align?: 'start' | 'center' | 'end';
}

/** Free space kept between a placed box and the window's edge. */
export const WINDOW_MARGIN = 8;

export const pointAnchor = (x: number, y: number): Anchor => ({ left: x, top: y, right: x, bottom: y });

/**
 * Places a box of this size below the anchor, or above it where it does not fit below, else pushed up inside the
 * window; a box taller than the window starts at its top and scrolls. Across, it lines up as asked, flips to the
 * anchor's other side where it would run off the right edge, and is pushed inside the window.
 */
export function placeInWindow(
  anchor: Anchor,
  width: number,
  height: number,
  view: { width: number; height: number },
  { gap = 0, align = 'start' }: PlacementOptions = {},
): Placement {
  const m = WINDOW_MARGIN;
  let top: number;
  let maxHeight: number | null = null;
  let originY = 'top';
  if (anchor.bottom + gap + height <= view.height - m) top = anchor.bottom + gap;
  else if (anchor.top - gap - height >= m) {
    top = anchor.top - gap - height;
    originY = 'bottom';
  } else if (height > view.height - 2 * m) {
    top = m;
    maxHeight = view.height - 2 * m;
  } else top = view.height - m - height;

  let left =
    align === 'center'
      ? (anchor.left + anchor.right - width) / 2
      : align === 'end'
        ? anchor.right - width
        : anchor.left;
  let originX = align === 'end' ? 'right' : 'left';
  if (align === 'start' && left + width > view.width - m && anchor.right - width >= m) {
    left = anchor.right - width;
    originX = 'right';
  }
  left = Math.max(m, Math.min(left, view.width - m - width));
  return { left, top, maxHeight, origin: `${originY} ${originX}` };
}

/**
 * Keeps the floating element inside the window after every render, beside `anchor` (none: left where it is); an
 * anchor given as a function is read after the render, from the laid-out page.
 * The element's own size is measured; its style left and top are set in its containing block's coordinates, so it
 * may sit in a transformed parent.
 */
export function useWindowPlacement(
  ref: RefObject<HTMLElement | null>,
  anchor: Anchor | (() => Anchor | null) | null,
  options?: PlacementOptions,
): void {
  useLayoutEffect(() => {
    const el = ref.current;
    const box = typeof anchor === 'function' ? anchor() : anchor;
    if (el && box) placeElement(el, box, options);
  });
}

export function placeElement(el: HTMLElement, anchor: Anchor, options?: PlacementOptions): void {
  const style = el.style;
  Object.assign(style, {
    left: '0px',
    top: '0px',
    right: 'auto',
    bottom: 'auto',
    transform: 'none',
    transformOrigin: '0 0',
    maxHeight: '',
    overflowY: '',
  });
  const origin = el.getBoundingClientRect();
  const view = { width: window.innerWidth, height: window.innerHeight };
  const place = placeInWindow(anchor, el.offsetWidth, el.offsetHeight, view, options);
  style.left = `${place.left - origin.left}px`;
  style.top = `${place.top - origin.top}px`;
  style.transformOrigin = place.origin;
  if (place.maxHeight !== null) {
    style.maxHeight = `${place.maxHeight}px`;
    style.overflowY = 'auto';
  }
}
