import { useLayoutEffect, type RefObject } from 'react';
import { dueTimer } from '../lib';
import type { Camera } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { boardFrames } from './frameLoop';

/** Below this distance from 100 % the layer is only translated, so live cards are drawn unscaled. */
export const ZOOM_EPSILON = 0.001;
/** The compositing hint stays this long after the last camera change. */
export const IDLE_MS = 200;

export function worldTransformCss({ x, y, zoom }: Camera): string {
  if (Math.abs(zoom - 1) < ZOOM_EPSILON) return `translate(${Math.round(x)}px, ${Math.round(y)}px)`;
  return `translate(${x}px, ${y}px) scale(${zoom})`;
}

/**
 * Binds the world layer's transform to the camera, written in the world phase of the board's frame so that it
 * moves with the drawing surface; the layer's content never re-renders for a camera move.
 */
export function useWorldTransform(layer: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = layer.current;
    if (!element) return;
    const idle = dueTimer(() => {
      element.style.willChange = '';
    });
    const apply = (camera: Camera) => {
      boardFrames.noteCamera('world', camera);
      element.style.transformOrigin = '0 0';
      element.style.transform = worldTransformCss(camera);
      element.style.willChange = 'transform';
      idle.after(IDLE_MS);
    };
    apply(currentCamera());
    const job = boardFrames.job('world', () => apply(currentCamera()));
    const unsubscribe = useCameraStore.subscribe(job.mark);
    return () => {
      unsubscribe();
      job.stop();
      idle.cancel();
    };
  }, [layer]);
}
