import { Editor } from 'slate';
import type { TextLeaf } from '../markdown';

export type ToggleMark = 'bold' | 'italic' | 'underline' | 'strikethrough' | 'code';

export function isMarkActive(editor: Editor, mark: ToggleMark): boolean {
  const marks = Editor.marks(editor) as Partial<TextLeaf> | null;
  return marks?.[mark] === true;
}

/** Adds the mark over the selection when the current marks lack it, else removes it. */
export function toggleMark(editor: Editor, mark: ToggleMark): void {
  if (isMarkActive(editor, mark)) Editor.removeMark(editor, mark);
  else Editor.addMark(editor, mark, true);
}
