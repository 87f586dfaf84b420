import { useEffect, type RefObject } from 'react';

/**
 * Closes a floating element on Escape and on presses outside it. The outside listeners start after a
 * zero-delay timer, so the click that opened the element does not close it.
 */
export function useDismiss(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  onClose: () => void,
  outsideEvents: readonly ('mousedown' | 'contextmenu')[] = ['mousedown', 'contextmenu'],
): void {
  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onClose();
    };
    const onOutside = (e: Event) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      onClose();
    };
    // Capture: the menu takes Escape before the panels beneath it see the key.
    window.addEventListener('keydown', onKey, true);
    const timer = window.setTimeout(() => {
      for (const name of outsideEvents) window.addEventListener(name, onOutside);
    }, 0);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener('keydown', onKey, true);
      for (const name of outsideEvents) window.removeEventListener(name, onOutside);
    };
  }, [ref, active, onClose, outsideEvents]);
}
