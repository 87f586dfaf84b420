import { memo, useEffect, useLayoutEffect, useRef, type CSSProperties } from 'react';
import { useCardStore, useLinkStore, useSectionStore } from '../store';
import { useEditingStore, useLinkSelection, useSelectionStore, useCardZOrderStore, useUiStore } from '../session';
import { useCameraStore } from './cameraStore';
import { useLinkDraft } from './linkDraftStore';
import { subscribeBoardLook } from '../card';
import { drawCanvasLayer, makeBitmapsAhead, type CanvasLayerInput } from './paint/drawCanvasLayer';
import { boardFrames } from './frameLoop';
import { paintedSettingsChanged, paintSourcesDiffer, readPaintSources, type PaintSources } from './paint/paintSources';

/** The cards among `ids` selected in one set and not the other. */
function selectionChanges(ids: readonly string[], a: ReadonlySet<string>, b: ReadonlySet<string>): string[] {
  return a === b ? [] : ids.filter((id) => a.has(id) !== b.has(id));
}

export interface CanvasLayerProps {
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
 * The one drawing surface of the painted cards, painted in the paint phase of the board's frame with the
 * camera and the sets that frame settled on. It paints only after a change of what it shows (the camera, the
 * visible set, the theme or a visible card); an idle board, or one whose changes are all off screen, paints
 * nothing.
 */
export const CanvasLayer = memo(function CanvasLayer({ size, focusMode = false }: CanvasLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const spare = useRef<HTMLCanvasElement>(null);
  const sizeNow = useRef(size);
  const request = useRef<() => void>(() => {});
  const paintNowRef = useRef<() => void>(() => {});
  // The alpha the surface draws its picture with. The element's opacity dims it while it fades; once the fade is
  // over the surface draws the dimming itself, since a web view drawing on the CPU repaints every part of a
  // translucent element that anything above it changes through a transparency layer.
  const dim = useRef(1);
  const dimWhenPainted = useRef(false);

  useEffect(() => {
    const loop = boardFrames;
    const { painter, tiers } = loop.state;
    // A change of the size, the live set, the theme or a running fade paints without asking the stores.
    let forced = true;
    let shown: PaintSources | null = null;
    let paintedIds: readonly string[] | null = null;
    let paintedLive: ReadonlySet<string> | null = null;
    // Cards the last paint showed by their body alone, for want of time to make their bitmaps.
    let redo: readonly string[] = [];
    let visibleSet: { ids: readonly string[]; set: ReadonlySet<string> } | null = null;
    const inputNow = (): CanvasLayerInput => {
      const { visibleIds, liveIds } = loop.state.sets;
      return { allIds: visibleIds, liveIds, size: sizeNow.current };
    };
    const ahead = loop.idleJob((timeLeft) => {
      const sources = readPaintSources();
      const frame = { painter, tiers, sources, time: loop.now(), clock: loop.now };
      return makeBitmapsAhead(frame, inputNow(), new Set(redo), timeLeft);
    });
    const paint = (time: number) => {
      const element = canvas.current;
      if (!element) return;
      const now = readPaintSources();
      loop.noteCamera('surface', now.camera);
      const input = inputNow();
      const ids = input.allIds;
      if (paintedLive !== input.liveIds) forced = true;
      let cameraOnly = false;
      let outlined: readonly string[] = [];
      if (!forced && shown) {
        if (visibleSet?.ids !== ids) visibleSet = { ids, set: new Set(ids) };
        if (paintedIds === ids && redo.length === 0 && !paintSourcesDiffer(ids, visibleSet.set, shown, now)) return;
        const moved = { ...shown, camera: now.camera, selectedIds: now.selectedIds };
        cameraOnly = !paintSourcesDiffer(ids, visibleSet.set, moved, now);
        if (cameraOnly) outlined = [...selectionChanges(ids, shown.selectedIds, now.selectedIds), ...redo];
      }
      shown = now;
      paintedIds = ids;
      paintedLive = input.liveIds;
      const dimHere = dimWhenPainted.current;
      if (dimHere) {
        dimWhenPainted.current = false;
        dim.current = FOCUS_DIM;
      }
      const frame = { painter, tiers, sources: now, time, clock: loop.now };
      const left = drawCanvasLayer(frame, element, input, cameraOnly, spare.current, outlined, dim.current);
      forced = left.again;
      redo = left.redo;
      // In the frame of the first dimmed picture: the element's own opacity would dim it twice.
      if (dimHere) setOpacity([element, spare.current], 1, 'none');
      if (forced || redo.length > 0) job.mark();
      // Between frames, the bitmaps of the cards left to redo and of those a pan is about to uncover.
      ahead.mark();
    };
    const job = loop.job('paint', paint);
    const repaint = () => {
      forced = true;
      job.mark();
    };
    request.current = repaint;
    paintNowRef.current = () => {
      forced = true;
      paint(loop.now());
    };
    job.mark();
    loop.state.setsWatchers.add(job.mark);
    const stores = [
      useCardStore.subscribe(job.mark),
      useCameraStore.subscribe(job.mark),
      useSelectionStore.subscribe(job.mark),
      useLinkStore.subscribe(job.mark),
      useLinkSelection.subscribe(job.mark),
      useLinkDraft.subscribe(job.mark),
      useEditingStore.subscribe(job.mark),
      useCardZOrderStore.subscribe(job.mark),
      useSectionStore.subscribe(job.mark),
      useUiStore.subscribe((s, prev) => {
        if (paintedSettingsChanged(s, prev)) job.mark();
      }),
      subscribeBoardLook(repaint),
    ];
    return () => {
      job.stop();
      ahead.stop();
      loop.state.setsWatchers.delete(job.mark);
      request.current = () => {};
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
    const previous = sizeNow.current;
    sizeNow.current = size;
    if (previous.w !== size.w || previous.h !== size.h) request.current();
  }, [size]);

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
