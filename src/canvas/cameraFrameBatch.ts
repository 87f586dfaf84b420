import { useCameraStore } from './cameraStore';
import { boardFrames } from './frameLoop';

export interface CameraFrameBatch {
  pan(dx: number, dy: number): void;
  zoom(factor: number, anchorX: number, anchorY: number): void;
  /** Applies a pending pan now, so the last movement of an ending gesture is not lost. */
  flushPanNow(): void;
  /** Drops everything pending without applying it. */
  cancel(): void;
  /** Drops everything pending and leaves the board's frames for good. */
  stop(): void;
}

/**
 * Input can arrive many times per display frame; the batch turns it into at most one pan and one zoom, applied
 * in the input phase of the board's next frame, before anything is drawn with the camera.
 */
export function createCameraFrameBatch(): CameraFrameBatch {
  let panX = 0;
  let panY = 0;
  let factor = 1;
  let anchorX = 0;
  let anchorY = 0;

  const applyPan = () => {
    const [dx, dy] = [panX, panY];
    panX = 0;
    panY = 0;
    if (dx !== 0 || dy !== 0) useCameraStore.getState().panBy(dx, dy);
  };

  const applyZoom = () => {
    const f = factor;
    factor = 1;
    if (f !== 1) useCameraStore.getState().zoomAt(anchorX, anchorY, f);
  };

  const job = boardFrames.job('input', () => {
    applyPan();
    applyZoom();
  });

  return {
    pan(dx, dy) {
      panX += dx;
      panY += dy;
      job.mark();
    },
    zoom(f, x, y) {
      factor *= f;
      anchorX = x;
      anchorY = y;
      job.mark();
    },
    flushPanNow() {
      applyPan();
    },
    cancel() {
      panX = 0;
      panY = 0;
      factor = 1;
    },
    stop() {
      this.cancel();
      job.stop();
    },
  };
}
