// The input-method flag of each editor. It is cleared a microtask after the composition ends, so the text
// that the composition's end inserts still counts as composed: no shortcut, pair or menu fires on it.

import type { Editor } from 'slate';

const composing = new WeakSet<Editor>();
let pageComposing = false;

export function isComposing(editor: Editor): boolean {
  return composing.has(editor);
}

export function setComposing(editor: Editor, on: boolean): void {
  if (on) {
    composing.add(editor);
    pageComposing = true;
    return;
  }
  void Promise.resolve().then(() => {
    composing.delete(editor);
    pageComposing = false;
  });
}

/** True while any editor on the page composes; block drags wait for it to end. */
export function isImeComposing(): boolean {
  return pageComposing;
}
