// The card editor object: the framework's editor with its page binding and history, auto-pairing, Markdown
// shortcuts, typed text written in place, then the card's own rules (void and inline kinds, menu triggers,
// normalisation, breaks, paste).

import { createEditor, Editor, Node, Range, Text, Transforms, type Point } from 'slate';
import { withHistory } from 'slate-history';
import { ReactEditor, withReact } from 'slate-react';
import type { HistoryEditor } from 'slate-history';
import { mdToSlate, type LinkElement } from '../markdown';
import { withAutoPair } from './autoPair';
import { innerBlockEntry } from './blocks';
import { htmlToMd } from './htmlToMd';
import { isComposing } from './ime';
import { LARGE_PASTE_CHARS, pasteLargeHtml, pauseForFrame } from './largePaste';
import { withMarkdownShortcuts } from './markdownShortcuts';
import { normalizeCardNode } from './normalize';
import { handleToggleSummaryEnter } from './structuralKeys';
import { withTextInPlace } from './textInPlace';

export type CardSlateEditor = ReactEditor & HistoryEditor;

export interface CardEditorCallbacks {
  onSlashTyped?(point: Point, rect: DOMRect | null): void;
  onWikilinkOpen?(point: Point, rect: DOMRect | null): void;
}

const VOID_TYPES = new Set(['table', 'card-ref', 'divider']);
// The card's blocks are drawn in nested groups of this many, so that a keystroke redraws the group that holds
// its block instead of visiting every block of a long card.
const BLOCKS_PER_CHUNK = 8;
const INLINE_TYPES = new Set(['card-ref', 'link']);

/** Where the caret is on the page. The typed text is not drawn yet, so the page's own caret is read first. */
function selectionRect(editor: ReactEditor): DOMRect | null {
  const native = window.getSelection();
  if (native && native.rangeCount > 0) {
    const range = native.getRangeAt(0);
    const rect = range.getClientRects()[0] ?? range.getBoundingClientRect();
    if (rect.top !== 0 || rect.left !== 0) return rect;
  }
  try {
    const sel = editor.selection;
    return sel ? ReactEditor.toDOMRange(editor, sel).getBoundingClientRect() : null;
  } catch {
    return null;
  }
}

function isEditorOpen(editor: ReactEditor): boolean {
  try {
    return ReactEditor.toDOMNode(editor, editor).isConnected;
  } catch {
    return false;
  }
}

function back(point: Point, by: number): Point {
  return { path: point.path, offset: point.offset - by };
}

function isLoneAddress(text: string): boolean {
  return /^https?:\/\/\S+$/.test(text);
}

function insertPastedData(editor: CardSlateEditor, data: DataTransfer): boolean {
  const html = data.getData('text/html');
  const plain = data.getData('text/plain').trim();
  if (!html && isLoneAddress(plain)) {
    const link: LinkElement = { type: 'link', url: plain, children: [{ text: plain }] };
    Transforms.insertNodes(editor, link);
    Transforms.move(editor, { distance: 1, unit: 'offset' });
    return true;
  }
  if (html && !data.types.includes('application/x-slate-fragment')) {
    if (html.length > LARGE_PASTE_CHARS) {
      void pasteLargeHtml(editor, html, { pause: pauseForFrame, isOpen: () => isEditorOpen(editor) });
      return true;
    }
    try {
      const md = htmlToMd(html);
      const blocks = md ? mdToSlate(md) : [];
      if (blocks.length > 0) {
        Transforms.insertFragment(editor, blocks);
        return true;
      }
    } catch (err) {
      console.warn('[cardEditor] paste conversion failed', err);
    }
  }
  return false;
}

export function createCardEditor(callbacks: CardEditorCallbacks): CardSlateEditor {
  const editor = withTextInPlace(withMarkdownShortcuts(withAutoPair(withHistory(withReact(createEditor())))));
  const { isVoid, isInline, insertText, normalizeNode, insertData, insertSoftBreak } = editor;

  editor.getChunkSize = (node) => (Editor.isEditor(node) ? BLOCKS_PER_CHUNK : null);
  editor.isVoid = (el) => VOID_TYPES.has(el.type) || isVoid(el);
  editor.isInline = (el) => INLINE_TYPES.has(el.type) || isInline(el);

  editor.insertText = (text, options) => {
    insertText(text, options);
    const sel = editor.selection;
    if (!sel || isComposing(editor) || !Range.isCollapsed(sel)) return;
    const caret = sel.anchor;
    if (text === '/') {
      callbacks.onSlashTyped?.(back(caret, 1), selectionRect(editor));
    } else if (text === '[' && caret.offset >= 2) {
      const leaf = Node.get(editor, caret.path);
      if (Text.isText(leaf) && leaf.text.slice(caret.offset - 2, caret.offset) === '[[')
        callbacks.onWikilinkOpen?.(back(caret, 2), selectionRect(editor));
    } else if (text === '@' && caret.offset >= 1) {
      callbacks.onWikilinkOpen?.(back(caret, 1), selectionRect(editor));
    }
  };

  editor.insertSoftBreak = () => {
    const inner = innerBlockEntry(editor);
    if (inner?.[0].type === 'code-block') return editor.insertText('\n');
    if (inner?.[0].type === 'toggle-summary') {
      handleToggleSummaryEnter(editor);
      return;
    }
    insertSoftBreak();
  };

  editor.normalizeNode = (entry, options) => {
    if (normalizeCardNode(editor, entry)) return;
    normalizeNode(entry, options);
  };

  editor.insertData = (data) => {
    if (!insertPastedData(editor, data)) insertData(data);
  };

  return editor;
}

/** The editor and a way to set the menu callbacks after it is made. */
export function createCardEditorSetup(): {
  editor: CardSlateEditor;
  setCallbacks: (next: CardEditorCallbacks) => void;
} {
  const callbacks: CardEditorCallbacks = {};
  const editor = createCardEditor(callbacks);
  return { editor, setCallbacks: (next) => Object.assign(callbacks, next) };
}
