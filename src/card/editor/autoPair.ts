// Brackets and quotation marks of Chinese and Western typing come in pairs, outside code blocks.

import { Editor, Node, Range, Text, Transforms, type Point } from 'slate';
import { isInCodeBlock } from './blocks';
import { isComposing } from './ime';

export const PAIRS: ReadonlyMap<string, string> = new Map([
  ['「', '」'],
  ['『', '』'],
  ['（', '）'],
  ['【', '】'],
  ['《', '》'],
  ['〈', '〉'],
  ['〔', '〕'],
  ['“', '”'],
  ['‘', '’'],
  ['(', ')'],
  ['{', '}'],
  ['"', '"'],
]);

export const CLOSERS: ReadonlySet<string> = new Set(PAIRS.values());

function leafText(editor: Editor, point: Point): string {
  const node = Node.get(editor, point.path);
  return Text.isText(node) ? node.text : '';
}

function shifted(point: Point, by: number): Point {
  return { path: point.path, offset: point.offset + by };
}

export function withAutoPair<T extends Editor>(editor: T): T {
  const { insertText, deleteBackward } = editor;

  editor.insertText = (text, options) => {
    const sel = editor.selection;
    if (!sel || text.length !== 1 || isComposing(editor) || isInCodeBlock(editor)) return insertText(text, options);
    const closer = PAIRS.get(text);
    if (closer !== undefined && !Range.isCollapsed(sel)) {
      const [start, end] = Range.edges(sel);
      const samePath = start.path.join() === end.path.join();
      Editor.withoutNormalizing(editor, () => {
        Transforms.insertText(editor, closer, { at: end });
        Transforms.insertText(editor, text, { at: start });
      });
      const newStart = shifted(start, 1);
      const newEnd = samePath ? shifted(end, 1) : end;
      const backward = Range.isBackward(sel);
      Transforms.select(editor, backward ? { anchor: newEnd, focus: newStart } : { anchor: newStart, focus: newEnd });
      return;
    }
    if (Range.isCollapsed(sel) && CLOSERS.has(text) && leafText(editor, sel.anchor)[sel.anchor.offset] === text) {
      Transforms.move(editor, { distance: 1, unit: 'offset' });
      return;
    }
    if (closer !== undefined) {
      insertText(text + closer, options);
      Transforms.move(editor, { distance: 1, unit: 'offset', reverse: true });
      return;
    }
    insertText(text, options);
  };

  editor.deleteBackward = (unit) => {
    const sel = editor.selection;
    if (unit === 'character' && sel && Range.isCollapsed(sel) && !isInCodeBlock(editor)) {
      const { offset } = sel.anchor;
      const text = leafText(editor, sel.anchor);
      const before = text[offset - 1];
      if (offset > 0 && before !== undefined && PAIRS.get(before) === text[offset]) {
        Transforms.delete(editor, { at: { anchor: shifted(sel.anchor, -1), focus: shifted(sel.anchor, 1) } });
        return;
      }
    }
    deleteBackward(unit);
  };

  return editor;
}
