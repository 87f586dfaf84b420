// Moving top-level blocks by their handles: the page-wide drag state, the drop target under the pointer and
// the move itself, one step of the editor's history.

import { Editor, Element, Transforms } from 'slate';
import { create } from 'zustand';
import type { BlockElement } from '../markdown';
import { isItem } from './blocks';
import { topLevelWraps } from './blockMenuStore';

export interface DropTarget {
  readonly el: HTMLElement;
  readonly position: 'before' | 'after';
}

export interface BlockDndState {
  readonly groupEls: readonly HTMLElement[];
  readonly dropTarget: DropTarget | null;
  readonly ghostHtml: string;
  readonly ghostWidth: number;
  readonly cursorX: number;
  readonly cursorY: number;
  start(groupEls: readonly HTMLElement[], html: string, width: number): void;
  setDropTarget(target: DropTarget | null): void;
  setCursor(x: number, y: number): void;
  end(): void;
}

export const useBlockDnd = create<BlockDndState>()((set, get) => ({
  groupEls: [],
  dropTarget: null,
  ghostHtml: '',
  ghostWidth: 0,
  cursorX: 0,
  cursorY: 0,
  start: (groupEls, ghostHtml, ghostWidth) => set({ groupEls, ghostHtml, ghostWidth, dropTarget: null }),
  setDropTarget: (target) => {
    const now = get().dropTarget;
    if (now?.el === target?.el && now?.position === target?.position) return;
    set({ dropTarget: target });
  },
  setCursor: (cursorX, cursorY) => set({ cursorX, cursorY }),
  end: () => set({ groupEls: [], dropTarget: null, ghostHtml: '' }),
}));

const GROUPED = new Set(['list-item', 'todo-item', 'numbered-list-item']);

/** How many top-level blocks move with the one at startIndex: it and the items indented under it. */
export function computeGroupCount(editor: Editor, startIndex: number): number {
  const blocks = editor.children as BlockElement[];
  const first = blocks[startIndex];
  if (!first || !GROUPED.has(first.type) || !isItem(first)) return 1;
  let count = 1;
  for (let i = startIndex + 1; i < blocks.length; i++) {
    const next = blocks[i];
    if (!next || !GROUPED.has(next.type) || !isItem(next) || next.indent <= first.indent) break;
    count++;
  }
  return count;
}

/** The wrapper before or after which a drop at this height lands; nothing goes before the fixed title. */
export function dropTargetAtPoint(clientY: number): DropTarget | null {
  let wraps = topLevelWraps().filter((el) => el.getBoundingClientRect().height > 0);
  const first = wraps[0];
  if (!first) return null;
  if (first.hasAttribute('data-fixed-title')) {
    if (wraps.length === 1) return { el: first, position: 'after' };
    wraps = wraps.slice(1);
  }
  for (const el of wraps) {
    const box = el.getBoundingClientRect();
    if (box.top + box.height / 2 > clientY) return { el, position: 'before' };
  }
  const last = wraps.at(-1);
  return last ? { el: last, position: 'after' } : null;
}

/** Moves the dragged group to the drop target; nothing when it would stay where it is. */
export function moveGroup(editor: Editor, groupEls: readonly HTMLElement[], target: DropTarget): void {
  const wraps = topLevelWraps();
  const srcStart = wraps.indexOf(groupEls[0]!);
  const srcEnd = wraps.indexOf(groupEls.at(-1)!);
  const targetIndex = wraps.indexOf(target.el);
  if (srcStart < 0 || srcEnd < 0 || targetIndex < 0) return;
  const insertAt = targetIndex + (target.position === 'after' ? 1 : 0);
  if (insertAt >= srcStart && insertAt <= srcEnd + 1) return;
  const size = srcEnd - srcStart + 1;
  const blocks = editor.children.slice(srcStart, srcEnd + 1).filter((n) => Element.isElement(n));
  const at = insertAt > srcEnd ? insertAt - size : insertAt;
  Editor.withoutNormalizing(editor, () => {
    for (let i = srcEnd; i >= srcStart; i--) Transforms.removeNodes(editor, { at: [i] });
    Transforms.insertNodes(editor, blocks, { at: [at] });
  });
}
