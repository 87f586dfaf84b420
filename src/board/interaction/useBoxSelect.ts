// Selecting cards by drawing a box on empty board; a press that does not move is a click that ends
// editing and clears the selections.

import { useEffect, useRef, useState, type PointerEvent } from 'react';
import {
  screenToWorld,
  worldToScreen,
  currentCamera,
  boardFrames,
  type FrameJob,
  startEdgeAutoPan,
  type EdgeAutoPan,
  cardsInArea,
  DRAG_MIN_PX,
} from '../../canvas';
import { useEditingStore, useLinkSelection, useSelectionStore } from '../../session';
import { onLiveElement } from './liveTargets';

export interface BoxRect {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

interface BoxGesture {
  readonly pointerId: number;
  readonly board: HTMLElement;
  /** The board's corner in the window, read once at the press: reading it per move would force a layout. */
  readonly originX: number;
  readonly originY: number;
  readonly startWX: number;
  readonly startWY: number;
  curX: number;
  curY: number;
  moved: boolean;
  readonly base: readonly string[] | null;
  lastIds: ReadonlySet<string>;
  /** The box's update, after the frame's input has moved the camera. */
  readonly frame: FrameJob;
  autoPan: EdgeAutoPan | null;
}

export interface BoxSelect {
  readonly boxRect: BoxRect | null;
  onPointerDownEmpty(e: PointerEvent<HTMLElement>): void;
  onContainerPointerMove(e: PointerEvent<HTMLElement>): void;
  /** Also for pointer cancel and a lost capture. */
  onContainerPointerUp(e: PointerEvent<HTMLElement>): void;
}

/** `ids` holds no id twice. */
function sameIds(ids: readonly string[], set: ReadonlySet<string>): boolean {
  if (ids.length !== set.size) return false;
  for (const id of ids) if (!set.has(id)) return false;
  return true;
}

export function useBoxSelect(): BoxSelect {
  const gesture = useRef<BoxGesture | null>(null);
  const [boxRect, setBoxRect] = useState<BoxRect | null>(null);

  const update = (g: BoxGesture) => {
    const camera = currentCamera();
    const start = worldToScreen(g.startWX, g.startWY, camera);
    const rect = {
      x: Math.min(start.x, g.curX),
      y: Math.min(start.y, g.curY),
      w: Math.abs(g.curX - start.x),
      h: Math.abs(g.curY - start.y),
    };
    setBoxRect(rect);
    if (rect.w <= DRAG_MIN_PX && rect.h <= DRAG_MIN_PX) return;
    const a = screenToWorld(rect.x, rect.y, camera);
    const b = screenToWorld(rect.x + rect.w, rect.y + rect.h, camera);
    const found = cardsInArea({ minX: a.x, minY: a.y, maxX: b.x, maxY: b.y });
    // Over thousands of cards a set is built only when the box holds other cards than last frame.
    const next = g.base ? [...new Set([...g.base, ...found])] : found;
    if (sameIds(next, g.lastIds)) return;
    const ids = new Set(next);
    g.lastIds = ids;
    useSelectionStore.getState().adopt(ids);
  };

  const schedule = (g: BoxGesture) => g.frame.mark();

  const end = (g: BoxGesture) => {
    gesture.current = null;
    try {
      if (g.board.hasPointerCapture(g.pointerId)) g.board.releasePointerCapture(g.pointerId);
    } catch {
      // already released
    }
    g.autoPan?.stop();
    g.frame.stop();
    if (g.moved) update(g);
    else {
      const editing = useEditingStore.getState();
      if (editing.editingCardId !== null) editing.setEditing(null);
      useLinkSelection.getState().select(null);
      useSelectionStore.getState().clear();
    }
    setBoxRect(null);
  };

  const endRef = useRef(end);
  endRef.current = end;
  useEffect(() => {
    // A window that loses the focus mid-box ends the box where it is.
    const onBlur = () => gesture.current && endRef.current(gesture.current);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('blur', onBlur);
      const g = gesture.current;
      if (g) {
        g.autoPan?.stop();
        g.frame.stop();
        gesture.current = null;
      }
    };
  }, []);

  return {
    boxRect,
    onPointerDownEmpty(e) {
      if (e.button !== 0 || e.pointerType === 'touch' || gesture.current || onLiveElement(e.target)) return;
      const board = e.currentTarget;
      const selected = useSelectionStore.getState().selectedIds;
      const r = board.getBoundingClientRect();
      const cur = { x: e.clientX - r.left, y: e.clientY - r.top };
      const start = screenToWorld(cur.x, cur.y, currentCamera());
      const frame = boardFrames.job('camera', () => {
        if (gesture.current === g) update(g);
      });
      const g: BoxGesture = {
        pointerId: e.pointerId,
        board,
        originX: r.left,
        originY: r.top,
        startWX: start.x,
        startWY: start.y,
        curX: cur.x,
        curY: cur.y,
        moved: false,
        base: e.shiftKey && selected.size > 0 ? [...selected] : null,
        lastIds: new Set(),
        frame,
        autoPan: null,
      };
      gesture.current = g;
      setBoxRect({ x: cur.x, y: cur.y, w: 0, h: 0 });
      try {
        board.setPointerCapture(e.pointerId);
      } catch {
        // nothing to capture for a synthetic press
      }
    },
    onContainerPointerMove(e) {
      const g = gesture.current;
      if (g?.pointerId !== e.pointerId || !Number.isFinite(e.clientX) || !Number.isFinite(e.clientY)) return;
      const cur = { x: e.clientX - g.originX, y: e.clientY - g.originY };
      g.curX = cur.x;
      g.curY = cur.y;
      if (!g.moved) {
        const start = worldToScreen(g.startWX, g.startWY, currentCamera());
        if (Math.abs(cur.x - start.x) < DRAG_MIN_PX && Math.abs(cur.y - start.y) < DRAG_MIN_PX) return;
        g.moved = true;
        g.autoPan = startEdgeAutoPan(() => schedule(g));
      }
      g.autoPan?.update(e.clientX, e.clientY);
      schedule(g);
    },
    onContainerPointerUp(e) {
      const g = gesture.current;
      if (g?.pointerId === e.pointerId) end(g);
    },
  };
}
