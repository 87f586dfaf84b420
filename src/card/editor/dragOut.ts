// Dragging a selection out of the card by the bubble menu's grip: dropped on the board it becomes a card of
// its own, linked from the source card, and leaves the source card; one board undo takes it all back.

import { useCallback, type PointerEvent } from 'react';
import { Editor, Node, Transforms, type Range } from 'slate';
import { ReactEditor } from 'slate-react';
import { pushHistory } from '../../history';
import { useCardStore, useLinkStore, type Card, type Link, type Placement } from '../../store';
import { useEditingStore, useNewCardFlash } from '../../session';
import { slateToMd, type MdNode } from '../markdown';
import { worldPointAt } from './services';

export const NEW_CARD_W = 480;
export const NEW_CARD_H = 220;
const LABEL_MAX = 60;

export function spawnCardFromText(args: {
  md: string;
  sourceCardId: string;
  x: number;
  y: number;
  width: number;
  height: number;
}): { card: Card; placement: Placement; link: Link } {
  const now = Date.now();
  const id = crypto.randomUUID();
  const card: Card = { id, md: args.md, metadata: {}, createdAt: now, updatedAt: now };
  const placement: Placement = { cardId: id, x: args.x, y: args.y, width: args.width, height: args.height };
  const link: Link = {
    id: `dragout_${args.sourceCardId}_${id}`,
    fromId: args.sourceCardId,
    toId: id,
    type: 'manual',
    createdAt: now,
  };
  return { card, placement, link };
}

function dragLabel(md: string): string {
  const line =
    md
      .split('\n')
      .find((l) => l.trim())
      ?.trim() ?? md.trim();
  return line.length > LABEL_MAX ? line.slice(0, LABEL_MAX) + '…' : line;
}

export function finishDragOut(
  editor: Editor,
  range: Range,
  md: string,
  sourceId: string,
  clientX: number,
  clientY: number,
): void {
  const cardEl = document.querySelector(`[data-card="${CSS.escape(sourceId)}"]`);
  const box = cardEl?.getBoundingClientRect();
  if (box && clientX >= box.left && clientX <= box.right && clientY >= box.top && clientY <= box.bottom) return;
  const world = worldPointAt(clientX, clientY);
  if (!world) return;
  const beforeMd = slateToMd(editor.children as MdNode[]);
  Transforms.delete(editor, { at: range });
  const afterMd = slateToMd(editor.children as MdNode[]);
  useCardStore.getState().updateMd(sourceId, afterMd);
  const { card, placement, link } = spawnCardFromText({
    md,
    sourceCardId: sourceId,
    x: world.x - NEW_CARD_W / 2,
    y: world.y - NEW_CARD_H / 2,
    width: NEW_CARD_W,
    height: NEW_CARD_H,
  });
  useCardStore.getState().addCard(card, placement);
  useNewCardFlash.getState().flash([card.id]);
  useLinkStore.getState().addLink(link);
  pushHistory({ kind: 'dragOutCut', sourceId, beforeMd, afterMd, card, placement, link });
  setTimeout(() => useEditingStore.getState().setEditing(null), 0);
}

/** The page's selection in the editor: the framework follows it only after a short delay. */
function liveSelection(editor: ReactEditor): Range | null {
  const dom = window.getSelection();
  if (dom && dom.rangeCount > 0 && dom.anchorNode && ReactEditor.hasDOMNode(editor, dom.anchorNode)) {
    const range = ReactEditor.toSlateRange(editor, dom, { exactMatch: false, suppressThrow: true });
    if (range) return range;
  }
  return editor.selection;
}

export function useSelectionDragOut(editor: ReactEditor, cardId: string): { onGripPointerDown(e: PointerEvent): void } {
  const onGripPointerDown = useCallback(
    (e: PointerEvent) => {
      e.preventDefault();
      e.stopPropagation();
      const range = liveSelection(editor);
      if (!range || Editor.string(editor, range) === '' || useEditingStore.getState().editingCardId !== cardId) return;
      const fragment = Node.fragment(editor, range) as MdNode[];
      const md = slateToMd(fragment).trim();
      if (!md) return;
      const grip = e.currentTarget as HTMLElement;
      const label = document.createElement('div');
      label.className = 'vellora-selection-drag-ghost';
      label.textContent = dragLabel(md);
      const place = (x: number, y: number) => {
        label.style.left = `${x + 12}px`;
        label.style.top = `${y + 12}px`;
      };
      place(e.clientX, e.clientY);
      document.body.appendChild(label);
      try {
        grip.setPointerCapture(e.pointerId);
      } catch {
        // A synthetic press has no capture to take.
      }
      const move = (ev: globalThis.PointerEvent) => place(ev.clientX, ev.clientY);
      const up = (ev: globalThis.PointerEvent) => {
        cleanUp();
        finishDragOut(editor, range, md, cardId, ev.clientX, ev.clientY);
      };
      const key = (ev: KeyboardEvent) => {
        if (ev.key !== 'Escape') return;
        ev.stopPropagation();
        ev.preventDefault();
        cleanUp();
      };
      const cleanUp = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', cleanUp);
        window.removeEventListener('keydown', key, true);
        try {
          grip.releasePointerCapture(e.pointerId);
        } catch {
          // Already released.
        }
        label.remove();
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', cleanUp);
      window.addEventListener('keydown', key, true);
    },
    [editor, cardId],
  );
  return { onGripPointerDown };
}
