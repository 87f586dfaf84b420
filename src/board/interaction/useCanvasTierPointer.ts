// Presses and hovers over painted cards, which have no element: found at the pointer's world point
// through the spatial index. A press drags, a quick second press opens, Alt+press draws a link.

import { useEffect, useState, type RefObject } from 'react';
import {
  screenToWorld,
  jumpToCard,
  currentCamera,
  useCameraStore,
  boardFrames,
  hitCardAtPoint,
  useHoverTitle,
  startPlacementDrag,
  type PlacementDrag,
  useLinkDraft,
} from '../../canvas';
import { useCardStore } from '../../store';
import { useCardZOrderStore, useSelectionStore } from '../../session';
import { onLiveElement } from './liveTargets';

/** A second press on the same painted card within this time opens it. */
export const DOUBLE_PRESS_MS = 400;
/** A painted card narrower than this on screen shows its title while hovered. */
export const TITLE_BELOW_PX = 64;

function dragSet(cardId: string): string[] {
  const selection = useSelectionStore.getState();
  if (selection.selectedIds.has(cardId)) return [...selection.selectedIds];
  selection.clear();
  return [cardId];
}

export function useCanvasTierPointer(boardRef: RefObject<HTMLElement | null>): boolean {
  const [over, setOver] = useState(false);

  useEffect(() => {
    const board = boardRef.current;
    if (!board) return;
    let lastPress: { id: string; time: number } | null = null;
    let drag: { pointerId: number; id: string; drag: PlacementDrag; stop: () => void } | null = null;
    let lastMove: PointerEvent | null = null;
    let overNow = false;
    const setOverNow = (value: boolean) => {
      if (overNow === value) return;
      overNow = value;
      setOver(value);
    };

    // The board's corner in the window, kept while the pointer stays over it: hovers are sampled every frame
    // of a pan, and reading it each time would force a layout.
    let origin: { left: number; top: number } | null = null;
    const boardOrigin = () => (origin ??= board.getBoundingClientRect());
    const forgetOrigin = () => {
      origin = null;
    };
    const worldAt = (clientX: number, clientY: number) => {
      const r = boardOrigin();
      return screenToWorld(clientX - r.left, clientY - r.top, currentCamera());
    };

    const endDrag = (e: PointerEvent | null) => {
      const d = drag;
      if (!d) return;
      drag = null;
      d.stop();
      const moved = d.drag.end(e?.type === 'pointerup' ? { x: e.clientX, y: e.clientY } : undefined);
      if (!moved && e?.type === 'pointerup') useSelectionStore.getState().set([d.id]);
    };

    const onDown = (e: PointerEvent) => {
      if (e.button !== 0 || e.pointerType === 'touch' || drag || onLiveElement(e.target)) return;
      const w = worldAt(e.clientX, e.clientY);
      const id = hitCardAtPoint(w.x, w.y);
      if (id === null) return;
      e.stopPropagation();
      e.preventDefault();
      if (!e.altKey && lastPress?.id === id && e.timeStamp - lastPress.time < DOUBLE_PRESS_MS) {
        lastPress = null;
        jumpToCard(id, false);
        return;
      }
      lastPress = { id, time: e.timeStamp };
      useCardZOrderStore.getState().bringToFront(id);
      const p = useCardStore.getState().placements.get(id);
      if (!p) return;
      if (e.altKey) {
        useLinkDraft.getState().start(id, 'card', p.x + p.width / 2, p.y + p.height / 2);
        return;
      }
      const started = startPlacementDrag({
        grabbedId: id,
        ids: dragSet(id),
        pressX: e.clientX,
        pressY: e.clientY,
        snap: false,
      });
      if (!started) return;
      const pointerId = e.pointerId;
      const onMove = (m: PointerEvent) => m.pointerId === pointerId && started.move(m.clientX, m.clientY);
      const onEnd = (u: PointerEvent) => u.pointerId === pointerId && endDrag(u);
      const onBlur = () => endDrag(null);
      window.addEventListener('pointermove', onMove);
      window.addEventListener('pointerup', onEnd);
      window.addEventListener('pointercancel', onEnd);
      window.addEventListener('blur', onBlur);
      drag = {
        pointerId,
        id,
        drag: started,
        stop: () => {
          window.removeEventListener('pointermove', onMove);
          window.removeEventListener('pointerup', onEnd);
          window.removeEventListener('pointercancel', onEnd);
          window.removeEventListener('blur', onBlur);
        },
      };
      useHoverTitle.getState().set(null);
    };

    const sample = () => {
      const e = lastMove;
      if (!e) return;
      const free = drag === null && useLinkDraft.getState().fromId === null && !onLiveElement(e.target);
      const w = worldAt(e.clientX, e.clientY);
      const hit = free ? hitCardAtPoint(w.x, w.y) : null;
      setOverNow(hit !== null);
      const p = hit === null ? undefined : useCardStore.getState().placements.get(hit);
      if (hit !== null && p && p.width * currentCamera().zoom < TITLE_BELOW_PX) {
        const r = boardOrigin();
        useHoverTitle.getState().set(hit, e.clientX - r.left, e.clientY - r.top);
      } else useHoverTitle.getState().set(null);
    };
    // Sampled once a frame, after that frame has placed the cards under the pointer.
    const sampling = boardFrames.job('overlays', sample);
    const scheduleSample = () => {
      if (lastMove) sampling.mark();
    };
    const onMove = (e: PointerEvent) => {
      lastMove = e;
      scheduleSample();
    };
    const onLeave = () => {
      forgetOrigin();
      lastMove = null;
      setOverNow(false);
      useHoverTitle.getState().set(null);
    };
    const stopCamera = useCameraStore.subscribe(scheduleSample);

    board.addEventListener('pointerdown', onDown, true);
    board.addEventListener('pointermove', onMove);
    board.addEventListener('pointerleave', onLeave);
    window.addEventListener('resize', forgetOrigin);
    return () => {
      window.removeEventListener('resize', forgetOrigin);
      board.removeEventListener('pointerdown', onDown, true);
      board.removeEventListener('pointermove', onMove);
      board.removeEventListener('pointerleave', onLeave);
      stopCamera();
      onLeave();
      sampling.stop();
      endDrag(null);
    };
  }, [boardRef]);

  return over;
}
