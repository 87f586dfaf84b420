// Keeps an edited card as high as its content while the user types.

import { useLayoutEffect, type RefObject } from 'react';
import { useCardStore } from '../../store';
import {
  AUTOFIT_MAX_H,
  AUTOFIT_MIN_H,
  COLLAPSED_SOURCE_BAR_H,
  EDITOR_BOTTOM_SLACK,
  EDITOR_PAD_V,
  blocksSpan,
  fitCardHeight,
  splitCardHeight,
  zoomOf,
} from './paneHeights';

// Whether a top-level block of the editor is the pane, or its wrapper: the block and its own children only, since
// a search of every block's subtree on each keystroke grows with the card. The pane is the source block, or the
// question set of a card without one; a question set above a source belongs to the notes.
function isPaneBlock(block: Element, pane: string): boolean {
  return block.matches(pane) || [...block.children].some((child) => child.matches(pane));
}

/** The natural height of the edited card from its wrapper's layout; null when the card keeps its height. */
export function editorNaturalHeight(cardId: string, wrapper: HTMLElement, maxHeight = AUTOFIT_MAX_H): number | null {
  const card = useCardStore.getState().cards.get(cardId);
  const editable = wrapper.querySelector<HTMLElement>('[contenteditable="true"]');
  if (!card || !editable) return null;
  const split = wrapper.classList.contains('is-split');
  const plain = wrapper.classList.contains('is-split-plain');
  if ((!split || plain) && card.metadata.manualHeight === true) return null;
  const root = wrapper.closest('[data-card]');
  const zoom = zoomOf(wrapper);
  const toolbar = root?.querySelector('[data-card-toolbar]');
  const toolbarH = toolbar ? toolbar.getBoundingClientRect().height / zoom : 0;
  let body: number;
  if (split) {
    const [title, ...rest] = [...editable.children];
    const pane = wrapper.classList.contains('is-qa') ? '.vellora-qa' : '.vellora-source';
    // The notes span from the first note block to the last: the blocks between are not read.
    const isNote = (block: Element) => !isPaneBlock(block, pane);
    const notes = [rest.find(isNote), rest.findLast(isNote)].filter((block) => block !== undefined);
    const folded = wrapper.classList.contains('is-source-collapsed');
    const bar = folded ? rest.find((block) => !isNote(block)) : null;
    body = splitCardHeight(cardId, {
      titleH: title ? title.getBoundingClientRect().height / zoom : 0,
      notesH: blocksSpan(notes),
      plain,
      collapsedBarH: folded ? (bar ? bar.getBoundingClientRect().height / zoom : COLLAPSED_SOURCE_BAR_H) : null,
    });
  } else {
    body = EDITOR_PAD_V + EDITOR_BOTTOM_SLACK + editable.getBoundingClientRect().height / zoom;
  }
  return Math.min(maxHeight, Math.max(AUTOFIT_MIN_H, toolbarH + body));
}

/**
 * Fits the card's board height to the editor's content at once, on every size change of the editable
 * element and on every change of its content. The full-screen editor fits the card's board placement too,
 * from its own layout with no toolbar, so the board card is as high as its text when the view closes.
 */
export function useEditorAutoFit(cardId: string, wrapperRef: RefObject<HTMLElement | null>, maxHeight = AUTOFIT_MAX_H) {
  useLayoutEffect(() => {
    const wrapper = wrapperRef.current;
    const editable = wrapper?.querySelector('[contenteditable="true"]');
    if (!wrapper || !editable) return;
    const fit = () => {
      const height = editorNaturalHeight(cardId, wrapper, maxHeight);
      if (height !== null) fitCardHeight(cardId, Math.round(height));
    };
    fit();
    const resize = new ResizeObserver(fit);
    resize.observe(editable);
    const mutation = new MutationObserver(fit);
    mutation.observe(editable, { childList: true, subtree: true, characterData: true });
    return () => {
      resize.disconnect();
      mutation.disconnect();
    };
  }, [cardId, wrapperRef, maxHeight]);
}
