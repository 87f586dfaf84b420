import { CARET_MARGIN } from './paneHeights';

const PANE_SCROLLER = '.vellora-source-body, .vellora-qa-list';

/**
 * Brings the caret into view inside the pane that holds it, in place of the editor's own handler, which
 * would scroll the board card as a whole. Nothing happens in the title cell.
 */
export function scrollCaretWithinPane(_editor: unknown, range: Range): void {
  const node = range.startContainer;
  const element = node instanceof Element ? node : node.parentElement;
  const editable = element?.closest<HTMLElement>('[contenteditable="true"]');
  if (!element || !editable) return;
  const title = editable.firstElementChild;
  if (title?.contains(element)) return;
  const box = element.closest<HTMLElement>(PANE_SCROLLER) ?? editable;
  let caret = range.getBoundingClientRect();
  if (caret.width === 0 && caret.height === 0 && caret.x === 0 && caret.y === 0)
    caret = element.getBoundingClientRect();
  const frame = box.getBoundingClientRect();
  if (caret.bottom > frame.bottom - CARET_MARGIN) box.scrollTop += caret.bottom - frame.bottom + CARET_MARGIN;
  else if (caret.top < frame.top + CARET_MARGIN) box.scrollTop -= frame.top - caret.top + CARET_MARGIN;
}
