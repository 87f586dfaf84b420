// Markdown-like keystrokes turn into structure as they are typed: block shortcuts on a space, inline marks
// when a pattern closes, links when an address is followed by a space, and the Enter and Backspace rules of
// headings, items and quotations.

import { Editor, Element, Node, Range, Text, Transforms, type Path } from 'slate';
import type { BlockElement, LinkElement, TextLeaf } from '../markdown';
import { innerBlockEntry, isEmptyText, isInCodeBlock, isItem, outerBlockEntry, textBeforeCaret } from './blocks';
import { isComposing } from './ime';

export const BLOCK_SHORTCUTS: Readonly<Record<string, BlockElement['type']>> = {
  '#': 'heading-1',
  '##': 'heading-2',
  '###': 'heading-3',
  '-': 'list-item',
  '*': 'list-item',
  '+': 'list-item',
  '>': 'block-quote',
};

type InlineMark = 'bold' | 'highlight' | 'code' | 'italic';

const INLINE_PATTERNS: readonly { re: RegExp; mark: InlineMark }[] = [
  { re: /\*\*([^*\n]+)\*\*$/, mark: 'bold' },
  { re: /==([^=\n]+)==$/, mark: 'highlight' },
  { re: /`([^`\n]+)`$/, mark: 'code' },
  { re: /(?:^|[^*])\*([^*\n]+)\*$/, mark: 'italic' },
];

export const URL_BEFORE_SPACE_RE = /(?:^|\s)(https?:\/\/[^\s<>[\]()]+)$/;

/** The inline pattern that the text closes at its end: where its written form starts, its inner text and mark. */
export function findInlineMarkAtCursor(text: string): { start: number; inner: string; mark: InlineMark } | null {
  for (const { re, mark } of INLINE_PATTERNS) {
    const m = re.exec(text);
    const inner = m?.[1];
    if (!m || inner === undefined) continue;
    const written = mark === 'italic' ? inner.length + 2 : m[0].length;
    return { start: text.length - written, inner, mark };
  }
  return null;
}

/** The block change that a space after this text makes, if any. */
export function blockShortcutFor(
  text: string,
  outerType: string,
): { type: BlockElement['type']; checked?: boolean; keepFields: boolean } | null {
  const direct = BLOCK_SHORTCUTS[text];
  if (direct) return { type: direct, keepFields: true };
  if (outerType === 'paragraph') {
    if (/^\d+\.$/.test(text)) return { type: 'numbered-list-item', keepFields: false };
    const todo = /^- \[([ xX])\]$/.exec(text);
    if (todo) return { type: 'todo-item', checked: todo[1] !== ' ', keepFields: false };
    if (text === '- [?]') return { type: 'question-item', keepFields: false };
  }
  if (outerType === 'list-item') {
    if (text === '[?]') return { type: 'question-item', keepFields: false };
    const todo = /^\[([ xX])\]$/.exec(text);
    if (todo) return { type: 'todo-item', checked: todo[1] !== ' ', keepFields: false };
  }
  return null;
}

function applyBlockShortcut(editor: Editor): boolean {
  const text = textBeforeCaret(editor);
  const outer = outerBlockEntry(editor);
  const sel = editor.selection;
  if (text === null || !outer || !sel) return false;
  const change = blockShortcutFor(text, outer[0].type);
  if (!change) return false;
  Editor.withoutNormalizing(editor, () => {
    Transforms.delete(editor, { at: { anchor: Editor.start(editor, outer[1]), focus: sel.anchor } });
    const inner = innerBlockEntry(editor);
    if (!inner) return;
    const [node, path] = inner;
    const props: Record<string, unknown> = { type: change.type };
    const isItemType = change.type.endsWith('item');
    if (isItemType && (!change.keepFields || typeof (node as { indent?: number }).indent !== 'number'))
      props.indent = 0;
    if (change.type === 'todo-item') props.checked = change.checked ?? false;
    Transforms.setNodes(editor, props as never, { at: path });
  });
  return true;
}

const MARKED = ['bold', 'italic', 'code', 'highlight', 'strikethrough'] as const;

/** Replaces an address that ends just before the typed space by a link. */
export function tryAutoLinkUrl(editor: Editor): boolean {
  const sel = editor.selection;
  if (!sel || !Range.isCollapsed(sel) || isInCodeBlock(editor)) return false;
  const leaf = Node.get(editor, sel.anchor.path);
  if (!Text.isText(leaf) || MARKED.some((m) => leaf[m])) return false;
  const before = leaf.text.slice(0, sel.anchor.offset);
  if (!before.endsWith(' ')) return false;
  const url = URL_BEFORE_SPACE_RE.exec(before.slice(0, -1))?.[1];
  if (!url) return false;
  const end = sel.anchor.offset - 1;
  const link: LinkElement = { type: 'link', url, children: [{ text: url }] };
  Editor.withoutNormalizing(editor, () => {
    const at = { path: sel.anchor.path, offset: end - url.length };
    Transforms.delete(editor, { at: { anchor: at, focus: { path: sel.anchor.path, offset: end } } });
    Transforms.insertNodes(editor, link, { at });
  });
  const linkEntry = Editor.above(editor, { match: (n) => Element.isElement(n) && n.type === 'link' });
  if (linkEntry) {
    const next: Path = [...linkEntry[1].slice(0, -1), (linkEntry[1].at(-1) ?? 0) + 1];
    Transforms.select(editor, { path: next, offset: 0 });
  }
  return true;
}

/** Turns a just-closed inline pattern at the end of a plain one-leaf block into marked text. */
export function tryApplyInlineMark(editor: Editor): boolean {
  const sel = editor.selection;
  const outer = outerBlockEntry(editor);
  if (!sel || !outer || !Range.isCollapsed(sel) || isInCodeBlock(editor)) return false;
  const [block, path] = outer;
  if (path.length !== 1 || block.children.length !== 1) return false;
  const leaf = block.children[0];
  if (!Text.isText(leaf) || leaf.bold || leaf.italic || leaf.code) return false;
  if (sel.anchor.offset !== leaf.text.length) return false;
  const found = findInlineMarkAtCursor(leaf.text);
  if (!found) return false;
  const leafPath = [...path, 0];
  Editor.withoutNormalizing(editor, () => {
    Transforms.delete(editor, {
      at: { anchor: { path: leafPath, offset: found.start }, focus: { path: leafPath, offset: leaf.text.length } },
    });
    const marked: TextLeaf = { text: found.inner, [found.mark]: true };
    Transforms.insertNodes(editor, [marked, { text: '' }], { at: { path: leafPath, offset: found.start } });
  });
  Transforms.select(editor, Editor.end(editor, path));
  // Typing goes on unmarked.
  editor.marks = {};
  return true;
}

export function withMarkdownShortcuts<T extends Editor>(editor: T): T {
  const { insertText, deleteBackward, insertBreak } = editor;

  editor.insertText = (text, options) => {
    const sel = editor.selection;
    if (isComposing(editor) || !sel) return insertText(text, options);
    if (text === ' ' && Range.isCollapsed(sel)) {
      if (applyBlockShortcut(editor)) return;
      insertText(text, options);
      tryAutoLinkUrl(editor);
      return;
    }
    insertText(text, options);
    if (text === '*' || text === '`' || text === '=') tryApplyInlineMark(editor);
  };

  editor.deleteBackward = (unit) => {
    const sel = editor.selection;
    const outer = outerBlockEntry(editor);
    if (sel && outer && Range.isCollapsed(sel) && outer[0].type !== 'paragraph') {
      if (Editor.isStart(editor, sel.anchor, outer[1])) {
        const inner = innerBlockEntry(editor);
        if (inner) {
          const [node, path] = inner;
          if (isItem(node) && node.indent > 0) Transforms.setNodes(editor, { indent: node.indent - 1 }, { at: path });
          else if (node.type !== 'paragraph') {
            Transforms.unsetNodes(editor, ['indent', 'checked'], { at: path });
            Transforms.setNodes(editor, { type: 'paragraph' }, { at: path });
          }
        }
        return;
      }
    }
    deleteBackward(unit);
  };

  editor.insertBreak = () => {
    const sel = editor.selection;
    const inner = innerBlockEntry(editor);
    if (!sel || !inner || !Range.isCollapsed(sel)) return insertBreak();
    const [node, path] = inner;
    if (node.type === 'code-block') {
      editor.insertText('\n');
      return;
    }
    if (node.type === 'heading-1' || node.type === 'heading-2' || node.type === 'heading-3') {
      insertBreak();
      const after = innerBlockEntry(editor);
      if (after && after[1].join() !== path.join())
        Transforms.setNodes(editor, { type: 'paragraph' }, { at: after[1] });
      return;
    }
    // A question item sits in its set, so these item rules leave it alone.
    if (path.length === 1 && isItem(node) && isEmptyText(node)) {
      if (node.indent > 0) Transforms.setNodes(editor, { indent: node.indent - 1 }, { at: path });
      else {
        Transforms.unsetNodes(editor, ['indent', 'checked'], { at: path });
        Transforms.setNodes(editor, { type: 'paragraph' }, { at: path });
      }
      return;
    }
    if (path.length === 1 && node.type === 'block-quote' && isEmptyText(node)) {
      Transforms.setNodes(editor, { type: 'paragraph' }, { at: path });
      return;
    }
    insertBreak();
  };

  return editor;
}
