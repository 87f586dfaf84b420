// Pressing and dragging a live card: a click opens or selects it, Ctrl or Meta toggles it in the
// selection, a drag moves it (or the whole selection it belongs to) with snapping.

import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { flushNudgeHistory, startPlacementDrag, type PlacementDrag } from '../../canvas';
import { isMac } from '../../platform';
import { useCardZOrderStore, useEditingStore, useSelectionStore } from '../../session';

export interface CardDragInput {
  readonly cardId: string;
  readonly isEditing: boolean;
  readonly collapsed: boolean;
}

interface Press {
  readonly pointerId: number;
  readonly element: Element;
  readonly fromToolbar: boolean;
  readonly drag: PlacementDrag;
  readonly stopBlur: () => void;
}

export interface CardDragHandlers {
  readonly isDragging: boolean;
  onPointerDown(e: PointerEvent<HTMLElement>): void;
  onPointerMove(e: PointerEvent<HTMLElement>): void;
  /** Also for pointer cancel and a lost capture. */
  onPointerUp(e: PointerEvent<HTMLElement>): void;
}

function selectForDrag(cardId: string): string[] {
  const selection = useSelectionStore.getState();
  if (selection.selectedIds.has(cardId)) return [...selection.selectedIds];
  selection.clear();
  return [cardId];
}

/** The click that ends a drag is no click on the card's content: a drag by the source bar must not fold it. */
function swallowNextClick(card: Element): void {
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    stop();
  };
  const stop = () => {
    card.removeEventListener('click', swallow, true);
    window.removeEventListener('pointerdown', stop, true);
  };
  card.addEventListener('click', swallow, true);
  // A release that made no click leaves the next press's click alone.
  window.addEventListener('pointerdown', stop, true);
}

export function useCardDrag({ cardId, isEditing, collapsed }: CardDragInput): CardDragHandlers {
  const press = useRef<Press | null>(null);
  const [isDragging, setDragging] = useState(false);

  const finish = (point: { x: number; y: number } | null) => {
    const p = press.current;
    if (!p) return;
    press.current = null;
    p.stopBlur();
    try {
      if (p.element.hasPointerCapture(p.pointerId)) p.element.releasePointerCapture(p.pointerId);
    } catch {
      // the element may already be gone
    }
    const moved = p.drag.end(point ?? undefined);
    setDragging(false);
    if (moved) swallowNextClick(p.element);
    if (moved || !point) return;
    const editing = useEditingStore.getState();
    if (p.fromToolbar || collapsed) {
      editing.setEditing(null);
      useSelectionStore.getState().set([cardId]);
    } else {
      useSelectionStore.getState().clear();
      editing.setEditing(cardId, point);
    }
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;
  useEffect(() => () => finishRef.current(null), []);

  return {
    isDragging,
    onPointerDown(e) {
      // A touch pans the board wherever it lands.
      if (e.button !== 0 || e.pointerType === 'touch' || press.current) return;
      e.stopPropagation();
      const fromToolbar = (e.target as Element).closest('[data-card-toolbar]') !== null;
      if (isEditing && !fromToolbar) return;
      useCardZOrderStore.getState().bringToFront(cardId);
      flushNudgeHistory();
      if (isMac && e.ctrlKey && !e.metaKey) return;
      if (e.ctrlKey || e.metaKey) {
        useSelectionStore.getState().toggle(cardId);
        return;
      }
      const editing = useEditingStore.getState();
      if (editing.editingCardId !== null && editing.editingCardId !== cardId) editing.setEditing(null);
      const drag = startPlacementDrag({
        grabbedId: cardId,
        ids: selectForDrag(cardId),
        pressX: e.clientX,
        pressY: e.clientY,
        snap: true,
        onStart: () => setDragging(true),
      });
      if (!drag) return;
      const element = e.currentTarget;
      const onBlur = () => finishRef.current(null);
      window.addEventListener('blur', onBlur);
      press.current = {
        pointerId: e.pointerId,
        element,
        fromToolbar,
        drag,
        stopBlur: () => window.removeEventListener('blur', onBlur),
      };
      try {
        element.setPointerCapture(e.pointerId);
      } catch {
        // a synthetic press has no pointer to capture; the element still hears it
      }
    },
    onPointerMove(e) {
      if (press.current?.pointerId !== e.pointerId) return;
      press.current.drag.move(e.clientX, e.clientY);
    },
    onPointerUp(e) {
      if (press.current?.pointerId !== e.pointerId) return;
      finish(e.type === 'pointerup' ? { x: e.clientX, y: e.clientY } : null);
    },
  };
}
