// Typed and deleted text written straight into the page's text node, in a way that carries the page's caret
// along. The framework then finds text and caret already as it wants them, so it neither replaces the text node
// (which throws the caret to the start) nor moves the caret back itself: in the desktop web view each such move
// of the caret in a focused editable costs several milliseconds a key. Whatever this leaves different, the
// framework's own drawing puts right as before.

import { Path, Range, type BaseOperation } from 'slate';
import { ReactEditor } from 'slate-react';
import { isComposing } from './ime';

interface TextSpot {
  node: Text;
  offset: number;
}

/** The page's text node and offset for a point of the document, when the caret is collapsed exactly there. */
function caretSpot(editor: ReactEditor, path: number[], offset: number): TextSpot | null {
  let spot: [globalThis.Node, number];
  try {
    spot = ReactEditor.toDOMPoint(editor, { path, offset });
  } catch {
    return null;
  }
  const [node, at] = spot;
  const native = window.getSelection();
  if (!(node instanceof Text) || !node.parentElement?.hasAttribute('data-slate-string')) return null;
  if (!native?.isCollapsed || native.anchorNode !== node || native.anchorOffset !== at) return null;
  return { node, offset: at };
}

function isSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdfff;
}

/** Inserts text at the caret so that the caret ends after it. A live range at the insertion point stays before
 * inserted text, so the character before the caret is written again with the text and its old copy removed. */
function insertAtCaret({ node, offset }: TextSpot, text: string): void {
  const before = node.data.charAt(offset - 1);
  node.insertData(offset - 1, before + text);
  node.deleteData(offset + text.length, 1);
}

/** What to write into the page for an operation, read before it is applied (it names the nodes drawn now). */
function inPlaceWrite(editor: ReactEditor, op: BaseOperation): (() => void) | null {
  const sel = editor.selection;
  if (!sel || !Range.isCollapsed(sel) || isComposing(editor) || ReactEditor.isComposing(editor)) return null;
  if (!ReactEditor.isFocused(editor)) return null;
  const caret = sel.anchor;
  if (op.type === 'insert_text') {
    if (!Path.equals(op.path, caret.path) || op.offset !== caret.offset) return null;
    const spot = caretSpot(editor, op.path, op.offset);
    if (!spot || spot.offset < 1 || isSurrogate(spot.node.data.charCodeAt(spot.offset - 1))) return null;
    return () => insertAtCaret(spot, op.text);
  }
  if (op.type === 'remove_text') {
    const end = op.offset + op.text.length;
    if (!Path.equals(op.path, caret.path) || (caret.offset !== op.offset && caret.offset !== end)) return null;
    const spot = caretSpot(editor, op.path, caret.offset);
    const from = spot && (caret.offset === end ? spot.offset - op.text.length : spot.offset);
    if (!spot || from === null || from < 0 || spot.node.data.slice(from, from + op.text.length) !== op.text)
      return null;
    return () => spot.node.deleteData(from, op.text.length);
  }
  return null;
}

export function withTextInPlace<T extends ReactEditor>(editor: T): T {
  const { apply } = editor;
  editor.apply = (op) => {
    const write = inPlaceWrite(editor, op);
    apply(op);
    write?.();
  };
  return editor;
}
