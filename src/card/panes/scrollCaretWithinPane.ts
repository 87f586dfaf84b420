import { defaultScrollSelectionIntoView } from 'slate-react';
import { CARET_MARGIN } from './paneHeights';

const PANE_SCROLLER = '.vellora-source-body, .vellora-qa-list';

/** The caret's box, or its element's when the browser gives an empty one (at a line break). */
function caretBox(range: Range, element: Element): DOMRect {
  const caret = range.getBoundingClientRect();
  return caret.width === 0 && caret.height === 0 && caret.x === 0 && caret.y === 0
    ? element.getBoundingClientRect()
    : caret;
}

function scrollInto(box: HTMLElement, caret: DOMRect): void {
  const frame = box.getBoundingClientRect();
  if (caret.bottom > frame.bottom - CARET_MARGIN) box.scrollTop += caret.bottom - frame.bottom + CARET_MARGIN;
  else if (caret.top < frame.top + CARET_MARGIN) box.scrollTop -= frame.top - caret.top + CARET_MARGIN;
}

function elementOf(range: Range): Element | null {
  const node = range.startContainer;
  return node instanceof Element ? node : node.parentElement;
}

/**
 * Brings the caret into view inside the pane that holds it, in place of the editor's own handler, which
 * would scroll the board card as a whole. Nothing happens in the title cell.
 */
export function scrollCaretWithinPane(_editor: unknown, range: Range): void {
  const element = elementOf(range);
  const editable = element?.closest<HTMLElement>('[contenteditable="true"]');
  if (!element || !editable) return;
  const title = editable.firstElementChild;
  if (title?.contains(element)) return;
  scrollInto(element.closest<HTMLElement>(PANE_SCROLLER) ?? editable, caretBox(range, element));
}

/**
 * For a card without panes: on the board the caret is brought into view inside the card alone, since the
 * editor's own handler would also scroll the board, which only the camera may move, and a caret at the end
 * of a card taller than the window would carry the board off by the card's height. Elsewhere (the
 * full-screen card) the editor's own handler scrolls its page.
 */
export function scrollCaretWithinCard(editor: Parameters<typeof defaultScrollSelectionIntoView>[0], range: Range) {
  const element = elementOf(range);
  const card = element?.closest<HTMLElement>('[data-card] [data-card-editor]');
  if (!element || !card) {
    defaultScrollSelectionIntoView(editor, range);
    return;
  }
  scrollInto(card, caretBox(range, element));
}
