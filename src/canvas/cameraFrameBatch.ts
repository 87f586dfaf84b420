import { useCameraStore } from './cameraStore';

export interface CameraFrameBatch {
  pan(dx: number, dy: number): void;
  zoom(factor: number, anchorX: number, anchorY: number): void;
  /** Applies a pending pan now, so the last movement of an ending gesture is not lost. */
  flushPanNow(): void;
  /** Drops everything pending without applying it. */
  cancel(): void;
}

/**
 * Input can arrive many times per display frame; the batch turns it into at most one pan and one
 * zoom per frame. Pan and zoom keep separate frame requests.
 */
export function createCameraFrameBatch(): CameraFrameBatch {
  let panX = 0;
  let panY = 0;
  let panFrame: number | null = null;
  let factor = 1;
  let anchorX = 0;
  let anchorY = 0;
  let zoomFrame: number | null = null;

  const applyPan = () => {
    panFrame = null;
    const [dx, dy] = [panX, panY];
    panX = 0;
    panY = 0;
    if (dx !== 0 || dy !== 0) useCameraStore.getState().panBy(dx, dy);
  };

  const applyZoom = () => {
    zoomFrame = null;
    const f = factor;
    factor = 1;
    if (f !== 1) useCameraStore.getState().zoomAt(anchorX, anchorY, f);
  };

  return {
    pan(dx, dy) {
      panX += dx;
      panY += dy;
      panFrame ??= requestAnimationFrame(applyPan);
    },
    zoom(f, x, y) {
      factor *= f;
      anchorX = x;
      anchorY = y;
      zoomFrame ??= requestAnimationFrame(applyZoom);
    },
    flushPanNow() {
      if (panFrame !== null) cancelAnimationFrame(panFrame);
      applyPan();
    },
    cancel() {
      if (panFrame !== null) cancelAnimationFrame(panFrame);
      if (zoomFrame !== null) cancelAnimationFrame(zoomFrame);
      panFrame = null;
      zoomFrame = null;
      panX = 0;
      panY = 0;
      factor = 1;
    },
  };
}
