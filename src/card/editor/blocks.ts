// Where the caret stands in the block tree: the rules of the editor read "the block" as the top-level
// block holding the caret (a container counts as one block) and change the innermost block there.

import { Editor, Element, Node, Range, Text, type NodeEntry, type Path } from 'slate';
import type { BlockElement, ListLikeElement, MdElement } from '../markdown';

export const ITEM_TYPES: ReadonlySet<string> = new Set([
  'list-item',
  'numbered-list-item',
  'todo-item',
  'question-item',
]);

export function isItem(node: Node): node is ListLikeElement {
  return Element.isElement(node) && ITEM_TYPES.has(node.type);
}

/** The top-level block holding the caret. */
export function outerBlockEntry(editor: Editor): NodeEntry<BlockElement> | undefined {
  const sel = editor.selection;
  if (!sel) return undefined;
  const index = sel.anchor.path[0];
  if (index === undefined || index >= editor.children.length) return undefined;
  return [editor.children[index] as BlockElement, [index]];
}

/** The lowest block holding the caret. */
export function innerBlockEntry(editor: Editor, at?: Path): NodeEntry<MdElement> | undefined {
  return Editor.above(editor, {
    at,
    match: (n) => Element.isElement(n) && Editor.isBlock(editor, n),
    mode: 'lowest',
  }) as NodeEntry<MdElement> | undefined;
}

/** Text from the start of the top-level block to the collapsed caret. */
export function textBeforeCaret(editor: Editor): string | null {
  const sel = editor.selection;
  const outer = outerBlockEntry(editor);
  if (!sel || !outer || !Range.isCollapsed(sel)) return null;
  return Editor.string(editor, { anchor: Editor.start(editor, outer[1]), focus: sel.anchor });
}

export function isInCodeBlock(editor: Editor, at?: Path): boolean {
  const path = at ?? editor.selection?.anchor.path;
  if (!path) return false;
  return !!Editor.above(editor, { at: path, match: (n) => Element.isElement(n) && n.type === 'code-block' });
}

export function isEmptyText(node: MdElement): boolean {
  return node.children.every((c) => Text.isText(c) && c.text === '');
}

export function emptyParagraph(): BlockElement {
  return { type: 'paragraph', children: [{ text: '' }] };
}
