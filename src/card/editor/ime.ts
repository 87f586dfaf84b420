// The input-method flag of each editor: set while a composition is open, so the checkpoint waits and no
// placeholder covers the composing text. Text that ends a composition is committed text: it goes through the
// same rules as a typed character, so a 「 chosen in an input method pairs like a typed one.

import type { Editor } from 'slate';

const composing = new WeakSet<Editor>();
let pageComposing = false;

export function isComposing(editor: Editor): boolean {
  return composing.has(editor);
}

export function setComposing(editor: Editor, on: boolean): void {
  if (on) composing.add(editor);
  else composing.delete(editor);
  pageComposing = on;
}

/** True while any editor on the page composes; block drags wait for it to end. */
export function isImeComposing(): boolean {
  return pageComposing;
}
