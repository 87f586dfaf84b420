// Dragging the border between a split card's notes and its pane by the pane's head bar.

import { useRef, useState, type PointerEvent } from 'react';
import { pushHistory } from '../../history';
import { useCardStore, type Box } from '../../store';
import { useEditingStore } from '../../session';
import {
  DRAG_SLOP,
  NOTES_MAX_H,
  NOTES_MIN_H,
  SOURCE_PANE_MAX_H,
  SOURCE_PANE_MIN_H,
  paneHeightsOf,
  sourcePaneHeightOf,
  type PaneHeights,
  zoomOf,
} from './paneHeights';

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

interface Drag {
  readonly pointerId: number;
  readonly element: Element;
  readonly host: HTMLElement;
  readonly fullscreen: boolean;
  readonly cardId: string | null;
  readonly y0: number;
  readonly notes0: number;
  readonly card0: number;
  readonly zoom: number;
  readonly source0: number;
  readonly box0: Box | null;
  readonly panes0: PaneHeights | null;
  moved: boolean;
  source: number;
}

export interface PaneDrag {
  readonly resizing: boolean;
  onPointerDown(event: PointerEvent<HTMLElement>): void;
  onPointerMove(event: PointerEvent<HTMLElement>): void;
  onPointerUp(event: PointerEvent<HTMLElement>): void;
  onPointerCancel(event: PointerEvent<HTMLElement>): void;
}

function boxOf(cardId: string): Box | null {
  const p = useCardStore.getState().placements.get(cardId);
  return p ? { x: p.x, y: p.y, width: p.width, height: p.height } : null;
}

/** One undo step puts back the pane heights, and the card's box when the drag changed it. */
function recordDrag(cardId: string, box0: Box | null, panes0: PaneHeights | null): void {
  const panes = paneHeightsOf(cardId);
  if (!panes0 || (panes.sourcePaneH === panes0.sourcePaneH && panes.notesPaneH === panes0.notesPaneH)) return;
  const box = boxOf(cardId);
  if (box && box0 && box.height !== box0.height)
    pushHistory({ kind: 'resizeCard', id: cardId, before: box0, after: box, beforePanes: panes0, afterPanes: panes });
  else pushHistory({ kind: 'setMetadataBatch', entries: [{ id: cardId, before: panes0, after: panes }] });
}

/**
 * On the board, dragging down grows the notes and the card with them; in the full-screen view, dragging
 * up grows the source pane, stored when the drag ends. `onRelease` hears whether the pointer moved.
 */
export function usePaneDrag(enabled: boolean, onRelease?: (moved: boolean) => void): PaneDrag {
  const drag = useRef<Drag | null>(null);
  const [resizing, setResizing] = useState(false);

  const end = (event: PointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (d?.pointerId !== event.pointerId) return;
    drag.current = null;
    setResizing(false);
    try {
      if (d.element.hasPointerCapture(d.pointerId)) d.element.releasePointerCapture(d.pointerId);
    } catch {
      // the head may already be gone
    }
    if (d.fullscreen && d.moved && d.cardId && d.source !== d.source0) {
      useCardStore.getState().setMetadata(d.cardId, { sourcePaneH: d.source });
    }
    if (d.moved && d.cardId) recordDrag(d.cardId, d.box0, d.panes0);
    onRelease?.(d.moved);
  };

  return {
    resizing,
    onPointerDown(event) {
      if (!enabled || event.button !== 0 || drag.current) return;
      event.preventDefault();
      event.stopPropagation();
      const board = event.currentTarget.closest<HTMLElement>('[data-card]');
      const host = board ?? event.currentTarget.closest<HTMLElement>('.vellora-fullscreen');
      if (!host) return;
      const cardId = board ? board.getAttribute('data-card') : useEditingStore.getState().editingCardId;
      const zoom = zoomOf(host);
      const notes = host.querySelector('.vellora-split-notes, [contenteditable="true"]');
      const notesH = notes ? notes.getBoundingClientRect().height / zoom : 0;
      const source0 = cardId ? sourcePaneHeightOf(cardId) : SOURCE_PANE_MIN_H;
      drag.current = {
        pointerId: event.pointerId,
        element: event.currentTarget,
        host,
        fullscreen: !board,
        cardId,
        y0: event.clientY,
        notes0: notesH > 0 ? notesH : NOTES_MIN_H,
        card0: (cardId && useCardStore.getState().placements.get(cardId)?.height) || 0,
        zoom,
        source0,
        box0: (cardId && boxOf(cardId)) || null,
        panes0: cardId ? paneHeightsOf(cardId) : null,
        moved: false,
        source: source0,
      };
      try {
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch {
        // a synthetic press has no pointer to capture
      }
    },
    onPointerMove(event) {
      const d = drag.current;
      if (d?.pointerId !== event.pointerId) return;
      const dy = event.clientY - d.y0;
      if (!d.moved) {
        if (Math.abs(dy) < DRAG_SLOP) return;
        d.moved = true;
        setResizing(true);
      }
      if (d.fullscreen) {
        d.source = Math.round(clamp(d.source0 - dy, SOURCE_PANE_MIN_H, SOURCE_PANE_MAX_H));
        d.host.style.setProperty('--vl-source-h', `${d.source}px`);
        return;
      }
      if (!d.cardId) return;
      const notes = Math.round(clamp(d.notes0 + dy / d.zoom, NOTES_MIN_H, NOTES_MAX_H));
      const store = useCardStore.getState();
      store.setMetadata(d.cardId, { notesPaneH: notes });
      const placement = store.placements.get(d.cardId);
      if (placement) store.resizePlacement(d.cardId, placement.width, Math.round(d.card0 + notes - d.notes0));
    },
    onPointerUp: end,
    onPointerCancel: end,
  };
}
