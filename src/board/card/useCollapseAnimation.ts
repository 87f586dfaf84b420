import { useLayoutEffect, useRef, type RefObject } from 'react';
import { reducedMotion } from '../../canvas';

export const COLLAPSE_MS = 200;
export const COLLAPSE_EASING = 'cubic-bezier(0.32, 0.72, 0, 1)';

/** Plays a change of the collapsed flag as a height animation; the new height holds from the start. */
export function useCollapseAnimation(
  rootRef: RefObject<HTMLElement | null>,
  collapsed: boolean,
  renderHeight: number,
): void {
  const previous = useRef({ collapsed, height: renderHeight });
  useLayoutEffect(() => {
    const before = previous.current;
    previous.current = { collapsed, height: renderHeight };
    const element = rootRef.current;
    if (before.collapsed === collapsed || !element || before.height === renderHeight || reducedMotion()) return;
    if (typeof element.animate !== 'function') return;
    const overflow = element.style.overflow;
    element.style.overflow = 'hidden';
    element.dataset.heightAnimating = 'true';
    const animation = element.animate([{ height: `${before.height}px` }, { height: `${renderHeight}px` }], {
      duration: COLLAPSE_MS,
      easing: COLLAPSE_EASING,
    });
    const restore = () => {
      element.style.overflow = overflow;
      delete element.dataset.heightAnimating;
    };
    animation.onfinish = restore;
    animation.oncancel = restore;
    // A cancelled animation rejects its finished promise; nothing waits on it.
    animation.finished?.catch(() => {});
    // Restored at once: a later animation of the same card must not be undone by this one's cancel event.
    return () => {
      animation.oncancel = null;
      animation.cancel();
      restore();
    };
  }, [rootRef, collapsed, renderHeight]);
}
