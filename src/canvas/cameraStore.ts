import { create } from 'zustand';
import { zoomCameraAt, type Camera } from './camera';

export interface CameraState extends Camera {
  /** Merges the given fields as given: no clamping, no rounding. */
  setCamera: (partial: Partial<Camera>) => void;
  panBy: (dx: number, dy: number) => void;
  /** Zooms about a board point; publishes nothing when the zoom would not change. */
  zoomAt: (screenX: number, screenY: number, factor: number) => void;
}

export const useCameraStore = create<CameraState>()((set, get) => ({
  x: 0,
  y: 0,
  zoom: 1,
  setCamera: (partial) => set(partial),
  panBy: (dx, dy) => set((state) => ({ x: state.x + dx, y: state.y + dy })),
  zoomAt: (screenX, screenY, factor) => {
    const next = zoomCameraAt(get(), screenX, screenY, factor);
    if (next) set(next);
  },
}));

/** The plain camera record of the current state. */
export function currentCamera(): Camera {
  const { x, y, zoom } = useCameraStore.getState();
  return { x, y, zoom };
}
