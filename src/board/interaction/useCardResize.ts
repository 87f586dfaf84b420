// Resizing a live card by its edges and corners: one undo step per gesture, whole pixels at the end.

import { useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import { currentCamera, flushNudgeHistory, applyResize, type ResizeDirection, type ResizeLimits } from '../../canvas';
import { pushHistory } from '../../history';
import { useCardStore, type Box } from '../../store';
import { useCardZOrderStore } from '../../session';
import { applyPaneResize, paneHeightsOf, startPaneResize, type PaneHeights, type PaneResize } from '../../card';

export const CARD_RESIZE_LIMITS: ResizeLimits = { minW: 140, minH: 80, maxW: 1200, maxH: 1200 };

interface Resize {
  readonly pointerId: number;
  readonly element: Element;
  readonly direction: ResizeDirection;
  readonly pressX: number;
  readonly pressY: number;
  readonly start: Box;
  readonly switchedManual: boolean;
  /** The split pane the vertical edges resize, with the pane heights before the gesture. */
  readonly pane: { readonly resize: PaneResize; readonly before: PaneHeights } | null;
  readonly stopBlur: () => void;
}

export interface CardResizeHandlers {
  makeResizeDown(direction: ResizeDirection): (e: PointerEvent<HTMLElement>) => void;
  onResizeMove(e: PointerEvent<HTMLElement>): void;
  /** Also for pointer cancel and a lost capture. */
  onResizeUp(e: PointerEvent<HTMLElement>): void;
}

export interface CardResize {
  readonly isResizing: boolean;
  /** The same object for as long as the card is, so the handles need not render again when the card moves. */
  readonly handlers: CardResizeHandlers;
}

const sameBox = (a: Box, b: Box) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
const whole = (v: number) => Math.floor(v + 0.5);

function endResize(cardId: string, r: Resize): void {
  const store = useCardStore.getState();
  const p = store.placements.get(cardId);
  if (!p) return;
  let after: Box = { x: p.x, y: p.y, width: p.width, height: p.height };
  if (!sameBox(after, r.start)) {
    after = { x: whole(p.x), y: whole(p.y), width: whole(p.width), height: whole(p.height) };
    store.setPlacementBox(cardId, after.x, after.y, after.width, after.height);
  }
  const heightChanged = after.height !== r.start.height;
  if (r.switchedManual && !heightChanged) store.setMetadata(cardId, { manualHeight: false });
  if (sameBox(after, r.start)) return;
  pushHistory({
    kind: 'resizeCard',
    id: cardId,
    before: r.start,
    after,
    ...(r.switchedManual && heightChanged ? { beforeManualHeight: false, afterManualHeight: true } : {}),
    ...(r.pane ? { beforePanes: r.pane.before, afterPanes: paneHeightsOf(cardId) } : {}),
  });
}

export function useCardResize(cardId: string): CardResize {
  const active = useRef<Resize | null>(null);
  const [isResizing, setResizing] = useState(false);

  const { finish, handlers } = useMemo(() => {
    const finish = () => {
      const r = active.current;
      if (!r) return;
      active.current = null;
      r.stopBlur();
      try {
        if (r.element.hasPointerCapture(r.pointerId)) r.element.releasePointerCapture(r.pointerId);
      } catch {
        // the handle may already be gone
      }
      setResizing(false);
      endResize(cardId, r);
    };
    const made: CardResizeHandlers = {
      makeResizeDown: (direction) => (e) => {
        if (e.button !== 0 || active.current) return;
        e.stopPropagation();
        e.preventDefault();
        const store = useCardStore.getState();
        const p = store.placements.get(cardId);
        const card = store.cards.get(cardId);
        if (!p || !card) return;
        flushNudgeHistory();
        useCardZOrderStore.getState().bringToFront(cardId);
        const vertical = direction.includes('n') || direction.includes('s');
        const switchedManual = vertical && card.metadata.manualHeight !== true;
        if (switchedManual) store.setMetadata(cardId, { manualHeight: true });
        const paneResize = vertical ? startPaneResize(cardId, direction) : null;
        const onBlur = () => finish();
        window.addEventListener('blur', onBlur);
        active.current = {
          pointerId: e.pointerId,
          element: e.currentTarget,
          direction,
          pressX: e.clientX,
          pressY: e.clientY,
          start: { x: p.x, y: p.y, width: p.width, height: p.height },
          switchedManual,
          pane: paneResize ? { resize: paneResize, before: paneHeightsOf(cardId) } : null,
          stopBlur: () => window.removeEventListener('blur', onBlur),
        };
        setResizing(true);
        try {
          e.currentTarget.setPointerCapture(e.pointerId);
        } catch {
          // a synthetic press has no pointer to capture
        }
      },
      onResizeMove(e) {
        const r = active.current;
        if (r?.pointerId !== e.pointerId) return;
        const zoom = currentCamera().zoom;
        const dx = (e.clientX - r.pressX) / zoom;
        const dy = (e.clientY - r.pressY) / zoom;
        if (!Number.isFinite(dx) || !Number.isFinite(dy)) return;
        let box = applyResize(r.start, r.direction, dx, dy, CARD_RESIZE_LIMITS);
        if (r.pane) {
          // A split card is as high as its cells: the edge resizes a pane and the card follows it, unbounded.
          const fromTop = r.direction.includes('n');
          const applied = applyPaneResize(cardId, r.pane.resize, fromTop ? -dy : dy);
          const height = r.start.height + applied;
          box = { ...box, height, y: fromTop ? r.start.y + r.start.height - height : r.start.y };
        }
        useCardStore.getState().setPlacementBox(cardId, box.x, box.y, box.width, box.height);
      },
      onResizeUp(e) {
        if (active.current?.pointerId === e.pointerId) finish();
      },
    };
    return { finish, handlers: made };
  }, [cardId]);
  useEffect(() => finish, [finish]);

  return { isResizing, handlers };
}
