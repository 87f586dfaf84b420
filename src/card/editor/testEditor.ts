// An editor over a card text with the caret at the end, typed into key by key, for the unit tests.
import { Editor, Transforms } from 'slate';
import { mdToSlate, slateToMd, type MdNode } from '../markdown';
import { createCardEditor, type CardEditorCallbacks, type CardSlateEditor } from './createCardEditor';

export function editorWith(md: string, callbacks: CardEditorCallbacks = {}): CardSlateEditor {
  const editor = createCardEditor(callbacks);
  editor.children = mdToSlate(md);
  Editor.normalize(editor, { force: true });
  Transforms.select(editor, Editor.end(editor, []));
  return editor;
}

/** Types the keys: "\n" is Enter, "\b" is Backspace, anything else a character. */
export function type(editor: Editor, keys: string): void {
  for (const key of keys) {
    if (key === '\n') editor.insertBreak();
    else if (key === '\b') editor.deleteBackward('character');
    else editor.insertText(key);
  }
}

export function textOf(editor: Editor): string {
  return slateToMd(editor.children as MdNode[]);
}
