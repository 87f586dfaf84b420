// Scrolls the board while a dragged pointer nears the edge of the visible area, at a speed per 16 ms
// that does not depend on the frame rate.

import { useCameraStore } from '../cameraStore';
import { cancelCameraAnimation } from '../cameraFlights';
import { visibleRect } from '../visibleArea';
import { boardFrames } from '../frameLoop';

export const EDGE_PX = 28;
export const MAX_PX = 14;
export const GAIN = 0.6;
const FRAME_MS = 16;
const MAX_DT_MS = 64;

/** Board pixels per 16 ms at `distance` from an edge; beyond the edge (negative) the top speed. */
export function edgeSpeed(distance: number): number {
  if (!(distance < EDGE_PX)) return 0;
  return Math.min(MAX_PX, (EDGE_PX - distance) * GAIN);
}

export interface EdgeAutoPan {
  update(clientX: number, clientY: number): void;
  stop(): void;
}

/** `onPan` hears every automatic pan just applied, in board pixels; pans run in the input phase of a frame. */
export function startEdgeAutoPan(onPan: (dx: number, dy: number) => void): EdgeAutoPan {
  let pointer: { x: number; y: number } | null = null;
  let lastT: number | null = null;

  const step = (now: number) => {
    if (!pointer) return;
    const r = visibleRect();
    const vx = edgeSpeed(pointer.x - r.left) - edgeSpeed(r.left + r.width - pointer.x);
    const vy = edgeSpeed(pointer.y - r.top) - edgeSpeed(r.top + r.height - pointer.y);
    if (vx === 0 && vy === 0) {
      lastT = null;
      return;
    }
    const dt = lastT === null ? FRAME_MS : Math.min(MAX_DT_MS, Math.max(0, now - lastT));
    lastT = now;
    const k = dt / FRAME_MS;
    cancelCameraAnimation();
    useCameraStore.getState().panBy(vx * k, vy * k);
    onPan(vx * k, vy * k);
    job.mark();
  };
  const job = boardFrames.job('input', step);

  return {
    update(x, y) {
      if (!Number.isFinite(x) || !Number.isFinite(y)) return;
      pointer = { x, y };
      job.mark();
    },
    stop() {
      job.stop();
      pointer = null;
      lastT = null;
    },
  };
}
