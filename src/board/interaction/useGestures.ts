// The board's direct camera gestures: the wheel (scroll a card's region, pan or zoom), panning with
// the middle button or with the space bar held, and touch panning and pinching.

import { useEffect, useState, type RefObject } from 'react';
import {
  cancelCameraAnimation,
  smoothZoomBy,
  createCameraFrameBatch,
  hasScrollRoom,
  scrollRegionAtPoint,
  wheelIsPan,
  wheelPixels,
} from '../../canvas';
import { isMac } from '../../platform';
import { useEditingStore } from '../../session';

const PANNING_CLASS = 'vellora-panning';
const SPACE_CLASS = 'vellora-space-pan';
const NOTCH_PX = 50;

function typesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON'].includes(target.tagName);
}

export function useGestures(boardRef: RefObject<HTMLElement | null>): boolean {
  const [panning, setPanning] = useState(false);

  useEffect(() => {
    const board = boardRef.current;
    if (!board) return;
    const batch = createCameraFrameBatch();
    let space = false;
    let pan: { pointerId: number; x: number; y: number } | null = null;
    const touches = new Map<number, { x: number; y: number }>();
    let pinch: number | null = null;

    const boardPoint = (x: number, y: number) => {
      const r = board.getBoundingClientRect();
      return { x: x - r.left, y: y - r.top };
    };

    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      if (document.body.classList.contains('vellora-dragging')) return;
      const { dx, dy } = wheelPixels(e);
      const card = e.target instanceof Element ? e.target.closest<HTMLElement>('[data-card]') : null;
      const region = scrollRegionAtPoint(card ?? document, e.clientX, e.clientY, dy);
      if (region) {
        region.scrollTop += dy;
        return;
      }
      const mod = e.ctrlKey || e.metaKey;
      const legacy = (e as WheelEvent & { wheelDeltaY?: number }).wheelDeltaY;
      const input = { deltaMode: e.deltaMode, deltaX: dx, deltaY: dy, wheelDeltaY: legacy };
      if (card) {
        if (card.getAttribute('data-card') === useEditingStore.getState().editingCardId) {
          const editor = card.querySelector('[data-card-editor]');
          if (editor && hasScrollRoom(editor, dy)) editor.scrollTop += dy;
          return;
        }
        if (!mod && !wheelIsPan(input)) return;
      }
      if (!mod && wheelIsPan(input)) {
        cancelCameraAnimation();
        batch.pan(-dx, -dy);
        return;
      }
      const anchor = boardPoint(e.clientX, e.clientY);
      const pinching = isMac && e.ctrlKey;
      const factor = Math.exp(-dy * (pinching ? 0.01 : 0.0015));
      if (!pinching && (e.deltaMode !== 0 || Math.abs(dy) >= NOTCH_PX)) {
        smoothZoomBy(factor, anchor.x, anchor.y);
        return;
      }
      cancelCameraAnimation();
      batch.zoom(factor, anchor.x, anchor.y);
    };

    const beginPan = (e: PointerEvent) => {
      cancelCameraAnimation();
      pan = { pointerId: e.pointerId, x: e.clientX, y: e.clientY };
      try {
        board.setPointerCapture(e.pointerId);
      } catch {
        // nothing to capture for a synthetic press
      }
      document.body.classList.add(PANNING_CLASS);
      setPanning(true);
    };
    const endPan = () => {
      if (!pan) return;
      try {
        if (board.hasPointerCapture(pan.pointerId)) board.releasePointerCapture(pan.pointerId);
      } catch {
        // already released
      }
      pan = null;
      batch.flushPanNow();
      document.body.classList.remove(PANNING_CLASS);
      setPanning(false);
    };

    const onDownCapture = (e: PointerEvent) => {
      if (!space || e.button !== 0 || e.pointerType === 'touch' || pan) return;
      // Before the painted-card press, which listens on this same element.
      e.stopImmediatePropagation();
      e.preventDefault();
      beginPan(e);
    };
    const onDown = (e: PointerEvent) => {
      if (e.pointerType === 'touch') {
        cancelCameraAnimation();
        touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
        pinch = null;
        try {
          board.setPointerCapture(e.pointerId);
        } catch {
          // nothing to capture
        }
        setPanning(true);
        return;
      }
      if (e.button === 1 && !pan) {
        e.preventDefault();
        beginPan(e);
      }
    };
    const onMove = (e: PointerEvent) => {
      if (pan?.pointerId === e.pointerId) {
        batch.pan(e.clientX - pan.x, e.clientY - pan.y);
        pan = { ...pan, x: e.clientX, y: e.clientY };
        return;
      }
      const last = touches.get(e.pointerId);
      if (!last) return;
      touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
      if (touches.size === 1) batch.pan(e.clientX - last.x, e.clientY - last.y);
      else if (touches.size === 2) {
        const [a, b] = [...touches.values()] as [{ x: number; y: number }, { x: number; y: number }];
        const distance = Math.hypot(a.x - b.x, a.y - b.y);
        if (pinch !== null && pinch > 0 && distance > 0) {
          const mid = boardPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
          batch.zoom(distance / pinch, mid.x, mid.y);
        }
        pinch = distance;
      }
    };
    const onUp = (e: PointerEvent) => {
      if (pan?.pointerId === e.pointerId) {
        endPan();
        return;
      }
      if (!touches.delete(e.pointerId)) return;
      try {
        board.releasePointerCapture(e.pointerId);
      } catch {
        // not captured
      }
      pinch = null;
      if (touches.size === 0) {
        batch.flushPanNow();
        setPanning(false);
      }
    };

    const releaseSpace = () => {
      space = false;
      document.body.classList.remove(SPACE_CLASS);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.code !== 'Space' || typesText(e.target)) return;
      space = true;
      document.body.classList.add(SPACE_CLASS);
      e.preventDefault();
    };
    const onKeyUp = (e: KeyboardEvent) => {
      if (e.code === 'Space') releaseSpace();
    };
    const onBlur = () => {
      releaseSpace();
      endPan();
      for (const id of touches.keys()) onUp({ pointerId: id } as PointerEvent);
    };

    board.addEventListener('wheel', onWheel, { passive: false });
    board.addEventListener('pointerdown', onDownCapture, true);
    board.addEventListener('pointerdown', onDown);
    board.addEventListener('pointermove', onMove);
    board.addEventListener('pointerup', onUp);
    board.addEventListener('pointercancel', onUp);
    board.addEventListener('lostpointercapture', onUp);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', onBlur);
    return () => {
      board.removeEventListener('wheel', onWheel);
      board.removeEventListener('pointerdown', onDownCapture, true);
      board.removeEventListener('pointerdown', onDown);
      board.removeEventListener('pointermove', onMove);
      board.removeEventListener('pointerup', onUp);
      board.removeEventListener('pointercancel', onUp);
      board.removeEventListener('lostpointercapture', onUp);
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', onBlur);
      releaseSpace();
      document.body.classList.remove(PANNING_CLASS);
      batch.stop();
    };
  }, [boardRef]);

  return panning;
}
