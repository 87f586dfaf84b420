// While a split card is edited: the title cell's height for the style sheet (on the editable element, which
// it places), and the pane's scroll place.

import { useLayoutEffect, type RefObject } from 'react';
import { zoomOf } from './paneHeights';
import { getCardScroll, saveCardScroll, sourceScrollKey } from './scrollMemory';

const PANE_SCROLLER = '.vellora-source-body, .vellora-qa-list';

export function useSplitPanes(cardId: string, wrapperRef: RefObject<HTMLElement | null>, enabled: boolean): void {
  useLayoutEffect(() => {
    const wrapper = wrapperRef.current;
    const editable = wrapper?.querySelector<HTMLElement>('[contenteditable="true"]');
    if (!enabled || !wrapper || !editable) return;
    const publish = () => {
      const title = editable.firstElementChild;
      if (title)
        editable.style.setProperty('--split-title-h', `${title.getBoundingClientRect().height / zoomOf(wrapper)}px`);
    };
    publish();
    const resize = new ResizeObserver(publish);
    resize.observe(editable);
    const mutation = new MutationObserver(publish);
    mutation.observe(editable, { childList: true, subtree: true, characterData: true });

    const key = sourceScrollKey(cardId);
    const pane = wrapper.querySelector<HTMLElement>(PANE_SCROLLER);
    const saved = getCardScroll(key);
    if (pane && saved > 0) pane.scrollTop = saved;
    const remember = (event: Event) => {
      const target = event.target as HTMLElement;
      if (target.matches?.(PANE_SCROLLER)) saveCardScroll(key, target.scrollTop);
    };
    wrapper.addEventListener('scroll', remember, true);
    return () => {
      resize.disconnect();
      mutation.disconnect();
      wrapper.removeEventListener('scroll', remember, true);
      editable.style.removeProperty('--split-title-h');
    };
  }, [cardId, wrapperRef, enabled]);
}
