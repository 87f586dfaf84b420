import { useLayoutEffect, useState, type RefObject } from 'react';

const OVERSCAN_ROWS = 3;

export interface ScrollView {
  readonly top: number;
  readonly height: number;
  readonly width: number;
}

/** The rows of fixed height that lie in view, with a few spare rows either side; `last` excluded. */
export function rowWindow(view: ScrollView, rowCount: number, rowH: number): { first: number; last: number } {
  const first = Math.max(0, Math.floor(view.top / rowH) - OVERSCAN_ROWS);
  const last = Math.min(rowCount, Math.ceil((view.top + view.height) / rowH) + OVERSCAN_ROWS);
  return { first, last };
}

/** The scroll box's scroll position and size, followed. */
export function useScrollView(box: RefObject<HTMLElement | null>): ScrollView {
  const [view, setView] = useState({ top: 0, height: 800, width: 0 });
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const read = () =>
      setView((v) =>
        v.top === el.scrollTop && v.height === el.clientHeight && v.width === el.clientWidth
          ? v
          : { top: el.scrollTop, height: el.clientHeight, width: el.clientWidth },
      );
    read();
    el.addEventListener('scroll', read, { passive: true });
    const observer = new ResizeObserver(read);
    observer.observe(el);
    return () => {
      el.removeEventListener('scroll', read);
      observer.disconnect();
    };
  }, [box]);
  return view;
}
