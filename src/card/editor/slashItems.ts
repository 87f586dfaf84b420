// The rows of the slash menu: block types and inserts, then typographic symbols.

import { Editor, Element, Range, Text, Node, Transforms, type PathRef, type Point } from 'slate';
import {
  appToast,
  IconChevronRight,
  IconCode,
  IconDivider,
  IconList,
  IconQuestion,
  IconQuote,
  IconSource,
  IconTable,
  IconTodo,
  type IconProps,
} from '../../lib';
import type { BlockElement, TableElement } from '../markdown';
import { emptyParagraph, innerBlockEntry } from './blocks';
import type { ReactElement } from 'react';

/** A row's mark: a short text such as "H1", or one of the icon set's drawings. */
export type RowIcon = string | ((props: IconProps) => ReactElement);

export interface SlashItem {
  readonly id: string;
  readonly label: string;
  readonly keywords: string;
  readonly icon: RowIcon;
  readonly type: BlockElement['type'];
}

export interface SymbolItem {
  readonly id: string;
  readonly label: string;
  readonly icon: string;
  readonly insert: string;
  readonly caretBack?: number;
}

export type MenuRow = SlashItem | SymbolItem;

export const SLASH_ITEMS: readonly SlashItem[] = [
  { id: 'text', label: '文字', keywords: 'text paragraph', icon: 'Aa', type: 'paragraph' },
  { id: 'h1', label: '標題 1', keywords: 'heading 1', icon: 'H1', type: 'heading-1' },
  { id: 'h2', label: '標題 2', keywords: 'heading 2', icon: 'H2', type: 'heading-2' },
  { id: 'h3', label: '標題 3', keywords: 'heading 3', icon: 'H3', type: 'heading-3' },
  { id: 'bullet', label: '項目清單', keywords: 'bullet list', icon: IconList, type: 'list-item' },
  { id: 'numbered', label: '編號清單', keywords: 'numbered list', icon: '1.', type: 'numbered-list-item' },
  { id: 'todo', label: '待辦清單', keywords: 'todo to-do list', icon: IconTodo, type: 'todo-item' },
  { id: 'question', label: '問題', keywords: 'question', icon: IconQuestion, type: 'question-item' },
  { id: 'toggle', label: '摺疊清單', keywords: 'toggle list', icon: IconChevronRight, type: 'toggle' },
  { id: 'table', label: '表格 3×3', keywords: 'table', icon: IconTable, type: 'table' },
  { id: 'divider', label: '分隔線', keywords: 'divider', icon: IconDivider, type: 'divider' },
  { id: 'source', label: '原文區', keywords: 'source', icon: IconSource, type: 'source' },
  { id: 'quote', label: '引言', keywords: 'quote', icon: IconQuote, type: 'block-quote' },
  { id: 'code', label: '程式碼區塊', keywords: 'code block', icon: IconCode, type: 'code-block' },
];

export const SYMBOL_ITEMS: readonly SymbolItem[] = [
  { id: 'sym-book', label: '書名號 《》', icon: '《》', insert: '《》', caretBack: 1 },
  { id: 'sym-title', label: '篇名號 〈〉', icon: '〈〉', insert: '〈〉', caretBack: 1 },
  { id: 'sym-quote', label: '引號 「」', icon: '「」', insert: '「」', caretBack: 1 },
  { id: 'sym-dquote', label: '雙引號 “”', icon: '“”', insert: '“”', caretBack: 1 },
  { id: 'sym-dash', label: '破折號 ——', icon: '——', insert: '——' },
  { id: 'sym-arrow', label: '箭頭 →', icon: '→', insert: '→' },
  { id: 'sym-turn', label: '轉折箭頭 ⤷', icon: '⤷', insert: '⤷' },
  { id: 'sym-bar', label: '色塊 ▌', icon: '▌', insert: '▌' },
  { id: 'sym-dot', label: '圓點 •', icon: '•', insert: '•' },
  { id: 'sym-disc', label: '實心圓 ●', icon: '●', insert: '●' },
  { id: 'sym-dots', label: '分隔 • • •', icon: '•••', insert: '• • •' },
];

export function isSymbolItem(row: MenuRow): row is SymbolItem {
  return 'insert' in row;
}

export function filterSlashItems(filter: string): MenuRow[] {
  if (!filter) return [...SLASH_ITEMS];
  if (filter.startsWith('=')) {
    const rest = filter.slice(1);
    return SYMBOL_ITEMS.filter((s) => s.label.includes(rest));
  }
  const lower = filter.toLowerCase();
  return [
    ...SLASH_ITEMS.filter(
      (s) => s.label.toLowerCase().includes(lower) || s.id.includes(lower) || s.keywords.includes(lower),
    ),
    ...SYMBOL_ITEMS.filter((s) => s.label.includes(filter)),
  ];
}

/** The text typed after the trigger at the anchor, or close when the caret has left it. */
export function typedAfter(
  editor: Editor,
  anchor: Point,
  triggerLength: number,
  stops: RegExp,
): { filter: string } | { close: true } {
  const sel = editor.selection;
  if (!sel || !Range.isCollapsed(sel) || sel.anchor.path.join() !== anchor.path.join()) return { close: true };
  if (sel.anchor.offset < anchor.offset + triggerLength) return { close: true };
  const leaf = Node.has(editor, anchor.path) ? Node.get(editor, anchor.path) : null;
  if (!leaf || !Text.isText(leaf)) return { close: true };
  const typed = leaf.text.slice(anchor.offset + triggerLength, sel.anchor.offset);
  return stops.test(typed) ? { close: true } : { filter: typed };
}

export function computeSlashFilter(editor: Editor, anchor: Point): { filter: string } | { close: true } {
  const leaf = Node.has(editor, anchor.path) ? Node.get(editor, anchor.path) : null;
  if (!leaf || !Text.isText(leaf) || leaf.text[anchor.offset] !== '/') return { close: true };
  return typedAfter(editor, anchor, 1, /[\s]/);
}

function insideContainer(editor: Editor): boolean {
  return !!Editor.above(editor, { match: (n) => Element.isElement(n) && (n.type === 'toggle' || n.type === 'source') });
}

/** Replaces the innermost block, with whatever text it holds, by a new block; the caret goes into it, wherever
 * the normalisation moved it (a source block leaves a question set). */
function replaceBlock(editor: Editor, block: BlockElement, caretPath: number[]): void {
  const inner = innerBlockEntry(editor);
  if (!inner) return;
  const [, path] = inner;
  let placed: PathRef | undefined;
  Editor.withoutNormalizing(editor, () => {
    Transforms.removeNodes(editor, { at: path });
    Transforms.insertNodes(editor, block, { at: path });
    placed = Editor.pathRef(editor, path);
  });
  const at = placed?.unref();
  if (at) Transforms.select(editor, Editor.start(editor, [...at, ...caretPath]));
}

export function applySlashItem(editor: Editor, anchor: Point, item: MenuRow): void {
  const sel = editor.selection;
  if (!sel) return;
  Transforms.delete(editor, { at: { anchor, focus: sel.anchor } });
  if (isSymbolItem(item)) {
    Transforms.insertText(editor, item.insert);
    if (item.caretBack) Transforms.move(editor, { distance: item.caretBack, unit: 'offset', reverse: true });
    return;
  }
  const inner = innerBlockEntry(editor);
  switch (item.type) {
    case 'todo-item':
      if (inner)
        Transforms.setNodes(editor, { type: 'todo-item', checked: false, indent: 0 } as never, { at: inner[1] });
      return;
    case 'table': {
      const table: TableElement = {
        type: 'table',
        raw: ['|  |  |  |', '|---|---|---|', '|  |  |  |', '|  |  |  |'].join('\n'),
        children: [{ text: '' }],
      };
      Transforms.insertNodes(editor, table);
      return;
    }
    case 'divider':
      Transforms.insertNodes(editor, [{ type: 'divider', children: [{ text: '' }] }, emptyParagraph()]);
      return;
    case 'source':
      if (insideContainer(editor)) {
        appToast('原文區不支援巢狀,請先把游標移到外面', 'error');
        return;
      }
      replaceBlock(editor, { type: 'source', collapsed: false, children: [emptyParagraph()] }, [0]);
      return;
    case 'toggle':
      if (insideContainer(editor)) {
        appToast('摺疊清單裡不能再放摺疊清單。先把游標移到摺疊清單外面,再插入一次。', 'error');
        return;
      }
      replaceBlock(
        editor,
        {
          type: 'toggle',
          collapsed: false,
          children: [{ type: 'toggle-summary', children: [{ text: '' }] }, emptyParagraph()],
        },
        [0],
      );
      return;
    default: {
      if (!inner) return;
      Transforms.unsetNodes(editor, 'checked', { at: inner[1] });
      const props: Record<string, unknown> = { type: item.type };
      if (item.type.endsWith('item') && !('indent' in inner[0])) props.indent = 0;
      Transforms.setNodes(editor, props as never, { at: inner[1] });
    }
  }
}
