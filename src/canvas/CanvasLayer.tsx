import { memo, useEffect, useLayoutEffect, useRef, type CSSProperties } from 'react';
import { useCardStore } from '../store/cardStore';
import { useEditingStore } from '../store/editingStore';
import { useLinkSelection } from '../store/linkSelection';
import { useLinkStore } from '../store/linkStore';
import { useSelectionStore } from '../store/selectionStore';
import { useCardZOrderStore } from '../store/zOrderStore';
import { useBoardSettings } from './boardSettings';
import { useCameraStore } from './cameraStore';
import { useLinkDraft } from './linkDraftStore';
import { subscribeBoardLook } from '../card/palette/boardLook';
import { drawCanvasLayer, makeBitmapsAhead, type CanvasLayerInput } from './paint/drawCanvasLayer';
import { whenIdle } from '../lib/whenIdle';
import { paintSourcesDiffer, readPaintSources, type PaintSources } from './paint/paintSources';
import { useSectionStore } from '../store/sectionStore';

/** The cards among `ids` selected in one set and not the other. */
function selectionChanges(ids: readonly string[], a: ReadonlySet<string>, b: ReadonlySet<string>): string[] {
  return a === b ? [] : ids.filter((id) => a.has(id) !== b.has(id));
}

export interface CanvasLayerProps {
  allIds: readonly string[];
  liveIds: ReadonlySet<string>;
  size: { readonly w: number; readonly h: number };
  focusMode?: boolean;
}

/** The surface's dimming while a card is edited, and its fades in and out. */
export const FOCUS_DIM = 0.55;
const DIM_IN = `opacity 240ms ease 350ms`;
const DIM_OUT = `opacity 180ms ease`;

function setOpacity(elements: readonly (HTMLCanvasElement | null)[], opacity: number, transition: string): void {
  for (const element of elements) {
    if (!element) continue;
    element.style.transition = transition;
    element.style.opacity = String(opacity);
  }
}

/**
 * The one drawing surface of the painted cards. It paints at most once per animation frame and only after
 * a change of what it shows (the camera, the visible set, the theme or a visible card); an idle board, or
 * one whose changes are all off screen, paints nothing.
 */
export const CanvasLayer = memo(function CanvasLayer({ allIds, liveIds, size, focusMode = false }: CanvasLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const spare = useRef<HTMLCanvasElement>(null);
  const tagFilter = useBoardSettings((s) => s.tagFilter);
  const input = useRef<CanvasLayerInput>({ allIds, liveIds, size, tagFilter });
  const request = useRef<() => void>(() => {});
  const scheduleRef = useRef<() => void>(() => {});
  const paintNowRef = useRef<() => void>(() => {});
  // The alpha the surface draws its picture with. The element's opacity dims it while it fades; once the fade is
  // over the surface draws the dimming itself, since a web view drawing on the CPU repaints every part of a
  // translucent element that anything above it changes through a transparency layer.
  const dim = useRef(1);
  const dimWhenPainted = useRef(false);

  useEffect(() => {
    let frame: number | null = null;
    // A change of the input, the theme or a running fade paints without asking the stores.
    let forced = true;
    let shown: PaintSources | null = null;
    let paintedIds: readonly string[] | null = null;
    let visibleSet: { ids: readonly string[]; set: ReadonlySet<string> } | null = null;
    let cancelAhead: (() => void) | null = null;
    // Between frames, the bitmaps of cards a pan is about to uncover.
    const ahead = () => {
      cancelAhead = whenIdle((timeLeft) => {
        cancelAhead = null;
        if (makeBitmapsAhead(input.current, timeLeft)) ahead();
      });
    };
    const paint = () => {
      frame = null;
      const element = canvas.current;
      if (!element) return;
      const now = readPaintSources();
      const ids = input.current.allIds;
      let cameraOnly = false;
      let outlined: readonly string[] = [];
      if (!forced && shown) {
        if (visibleSet?.ids !== ids) visibleSet = { ids, set: new Set(ids) };
        if (paintedIds === ids && !paintSourcesDiffer(ids, visibleSet.set, shown, now)) return;
        const moved = { ...shown, camera: now.camera, selectedIds: now.selectedIds };
        cameraOnly = !paintSourcesDiffer(ids, visibleSet.set, moved, now);
        if (cameraOnly) outlined = selectionChanges(ids, shown.selectedIds, now.selectedIds);
      }
      shown = now;
      paintedIds = ids;
      const dimHere = dimWhenPainted.current;
      if (dimHere) {
        dimWhenPainted.current = false;
        dim.current = FOCUS_DIM;
      }
      forced = drawCanvasLayer(element, input.current, cameraOnly, spare.current, outlined, dim.current);
      // In the frame of the first dimmed picture: the element's own opacity would dim it twice.
      if (dimHere) setOpacity([element, spare.current], 1, 'none');
      if (forced) schedule();
      else if (cancelAhead === null) ahead();
    };
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(paint);
    };
    const repaint = () => {
      forced = true;
      schedule();
    };
    request.current = repaint;
    scheduleRef.current = schedule;
    paintNowRef.current = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      forced = true;
      paint();
    };
    schedule();
    const stores = [
      useCardStore.subscribe(schedule),
      useCameraStore.subscribe(schedule),
      useSelectionStore.subscribe(schedule),
      useLinkStore.subscribe(schedule),
      useLinkSelection.subscribe(schedule),
      useLinkDraft.subscribe(schedule),
      useEditingStore.subscribe(schedule),
      useCardZOrderStore.subscribe(schedule),
      useSectionStore.subscribe(schedule),
      useBoardSettings.subscribe(schedule),
      subscribeBoardLook(repaint),
    ];
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      cancelAhead?.();
      request.current = () => {};
      scheduleRef.current = () => {};
      paintNowRef.current = () => {};
      stores.forEach((stop) => stop());
    };
  }, []);

  const mounted = useRef(false);
  useLayoutEffect(() => {
    const element = canvas.current;
    const first = !mounted.current;
    mounted.current = true;
    if (!element) return;
    if (focusMode) {
      if (dim.current < 1) return;
      if (first) {
        // Nothing to fade from: dimmed from the first picture on.
        dim.current = FOCUS_DIM;
        return;
      }
      setOpacity([element, spare.current], FOCUS_DIM, DIM_IN);
      const faded = (event: TransitionEvent) => {
        if (event.propertyName !== 'opacity') return;
        dimWhenPainted.current = true;
        request.current();
      };
      element.addEventListener('transitionend', faded);
      return () => {
        element.removeEventListener('transitionend', faded);
        dimWhenPainted.current = false;
      };
    }
    if (dim.current < 1) {
      // The fade out starts from the undimmed picture under the element's opacity, shown in one frame.
      dim.current = 1;
      paintNowRef.current();
      setOpacity([element, spare.current], FOCUS_DIM, 'none');
      void getComputedStyle(element).opacity;
    }
    if (!first) setOpacity([element, spare.current], 1, DIM_OUT);
  }, [focusMode]);

  useLayoutEffect(() => {
    const previous = input.current;
    input.current = { allIds, liveIds, size, tagFilter };
    if (
      previous.liveIds !== liveIds ||
      previous.size.w !== size.w ||
      previous.size.h !== size.h ||
      previous.tagFilter !== tagFilter
    ) {
      request.current();
    } else if (previous.allIds !== allIds) {
      // A new visible list alone may still let a pan move the last paint.
      scheduleRef.current();
    }
  }, [allIds, liveIds, size, tagFilter]);

  const style: CSSProperties = {
    position: 'absolute',
    left: 0,
    top: 0,
    width: size.w,
    height: size.h,
    pointerEvents: 'none',
  };
  // A pan paints the moved picture into the hidden one of the two and shows it.
  return (
    <>
      <canvas ref={canvas} className="vellora-canvas-layer" style={style} />
      <canvas ref={spare} className="vellora-canvas-layer" style={style} />
    </>
  );
});
