// Keys that act on the structure of toggles and list items, called before the editor's own handling.
// Each returns true when it handled the key.

import { Editor, Element, Node, Path, Range, Transforms, type NodeEntry } from 'slate';
import { MAX_INDENT, type MdElement } from '../markdown';
import { emptyParagraph, isEmptyText, isItem } from './blocks';

function outermostToggle(editor: Editor, at: Path): NodeEntry<MdElement> | undefined {
  return Editor.above(editor, {
    at,
    match: (n) => Element.isElement(n) && n.type === 'toggle',
    mode: 'highest',
  }) as NodeEntry<MdElement> | undefined;
}

export function handleToggleBackspace(editor: Editor): boolean {
  const sel = editor.selection;
  if (!sel) return false;
  const toggle = outermostToggle(editor, sel.anchor.path);
  if (!toggle) return false;
  const [node, path] = toggle;
  const firstLeaf = Node.first(editor, path)[1];
  const atSummaryStart = sel.anchor.offset === 0 && sel.focus.offset === 0 && Path.equals(sel.anchor.path, firstLeaf);
  const allEmpty =
    node.children.length <= 2 && node.children.every((c) => Element.isElement(c) && isEmptyText(c as MdElement));
  if (!atSummaryStart && !allEmpty) return false;
  Editor.withoutNormalizing(editor, () => {
    Transforms.removeNodes(editor, { at: path });
    Transforms.insertNodes(editor, emptyParagraph(), { at: path });
  });
  Transforms.select(editor, Editor.start(editor, path));
  return true;
}

/** Enter in a toggle's summary goes to the first body block; the summary is never split. */
export function handleToggleSummaryEnter(editor: Editor): boolean {
  const sel = editor.selection;
  if (!sel) return false;
  const summary = Editor.above(editor, {
    at: sel.anchor.path,
    match: (n) => Element.isElement(n) && n.type === 'toggle-summary',
  });
  if (!summary || !Range.includes(Editor.range(editor, summary[1]), sel.focus)) return false;
  const bodyPath = Path.next(summary[1]);
  if (!Node.has(editor, bodyPath)) Transforms.insertNodes(editor, emptyParagraph(), { at: bodyPath });
  Transforms.select(editor, Editor.start(editor, bodyPath));
  return true;
}

/** Tab raises, Shift+Tab lowers the indent of the first item in the selection. */
export function handleListTab(editor: Editor, shift: boolean): boolean {
  const sel = editor.selection;
  if (!sel) return false;
  const [entry] = Editor.nodes(editor, { at: sel, match: (n) => isItem(n), mode: 'lowest' });
  if (!entry) return false;
  const [node, path] = entry;
  if (!isItem(node)) return false;
  const indent = Math.max(0, Math.min(MAX_INDENT, node.indent + (shift ? -1 : 1)));
  if (indent !== node.indent) Transforms.setNodes(editor, { indent }, { at: path });
  return true;
}
