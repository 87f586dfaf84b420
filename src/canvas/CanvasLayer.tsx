import { memo, useEffect, useLayoutEffect, useRef } from 'react';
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
import { drawCanvasLayer, type CanvasLayerInput } from './paint/drawCanvasLayer';

export interface CanvasLayerProps {
  allIds: readonly string[];
  liveIds: ReadonlySet<string>;
  size: { readonly w: number; readonly h: number };
  focusMode?: boolean;
}

/**
 * The one drawing surface of the painted cards. It paints at most once per animation frame and only after
 * a change of what it shows; an idle board paints nothing.
 */
export const CanvasLayer = memo(function CanvasLayer({ allIds, liveIds, size, focusMode = false }: CanvasLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const tagFilter = useBoardSettings((s) => s.tagFilter);
  const input = useRef<CanvasLayerInput>({ allIds, liveIds, size, tagFilter });
  const request = useRef<() => void>(() => {});

  useEffect(() => {
    let frame: number | null = null;
    const paint = () => {
      frame = null;
      const element = canvas.current;
      if (element && drawCanvasLayer(element, input.current)) schedule();
    };
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(paint);
    };
    request.current = schedule;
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
      useBoardSettings.subscribe((s, p) => s.fullCardZoom !== p.fullCardZoom && schedule()),
      subscribeBoardLook(schedule),
    ];
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      request.current = () => {};
      stores.forEach((stop) => stop());
    };
  }, []);

  useLayoutEffect(() => {
    const previous = input.current;
    input.current = { allIds, liveIds, size, tagFilter };
    if (
      previous.allIds !== allIds ||
      previous.liveIds !== liveIds ||
      previous.size.w !== size.w ||
      previous.size.h !== size.h ||
      previous.tagFilter !== tagFilter
    ) {
      request.current();
    }
  }, [allIds, liveIds, size, tagFilter]);

  return (
    <canvas
      ref={canvas}
      className="vellora-canvas-layer"
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        width: size.w,
        height: size.h,
        pointerEvents: 'none',
        opacity: focusMode ? 0.55 : 1,
        transition: focusMode ? 'opacity 240ms ease 350ms' : 'opacity 180ms ease',
      }}
    />
  );
});
