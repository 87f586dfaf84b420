// Reopening a card's editor shows the place it was scrolled to, even while its content is still laid
// out over several frames; the user's own scrolling wins as soon as they touch it.

import { useEffect, type RefObject } from 'react';
import { getCardScroll, saveCardScroll } from './scrollMemory';

const JUMP_TOLERANCE = 50;
const RESTORE_FRAMES = 30;
const GUARD_MS = 1_000;

export function useCardScrollMemory(cardId: string, wrapperRef: RefObject<HTMLElement | null>, split: boolean): void {
  useEffect(() => {
    const wrapper = wrapperRef.current;
    const scroller = split ? wrapper?.querySelector<HTMLElement>('[contenteditable="true"]') : wrapper;
    if (!scroller) return;
    const saved = getCardScroll(cardId);
    let takenOver = false;
    let guarding = true;
    let frame = 0;
    let tries = 0;

    const takeOver = () => {
      takenOver = true;
    };
    const onScroll = () => {
      if (takenOver) saveCardScroll(cardId, scroller.scrollTop);
      // Until the user takes over, the editor's own jumps back toward the top are undone.
      else if (guarding && scroller.scrollTop < saved - JUMP_TOLERANCE) scroller.scrollTop = saved;
    };
    const restore = () => {
      frame = 0;
      if (takenOver || !scroller.isConnected) return;
      if (scroller.scrollHeight >= saved + scroller.clientHeight) scroller.scrollTop = saved;
      else if (++tries < RESTORE_FRAMES) frame = requestAnimationFrame(restore);
    };
    const events = ['wheel', 'pointerdown', 'keydown'] as const;
    for (const name of events) scroller.addEventListener(name, takeOver, { passive: true });
    scroller.addEventListener('scroll', onScroll, { passive: true });
    if (saved > 0) frame = requestAnimationFrame(restore);
    const guard = setTimeout(() => {
      guarding = false;
      if (!takenOver && scroller.isConnected) saveCardScroll(cardId, scroller.scrollTop);
    }, GUARD_MS);

    return () => {
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(guard);
      for (const name of events) scroller.removeEventListener(name, takeOver);
      scroller.removeEventListener('scroll', onScroll);
      if (takenOver && scroller.isConnected) saveCardScroll(cardId, scroller.scrollTop);
    };
  }, [cardId, wrapperRef, split]);
}
