import { MAX_ZOOM, MIN_ZOOM, type Camera, useCameraStore, fitCameraToAllCards } from '../../canvas';
import { dueTimer } from '../../lib';

export const CAMERA_KEY = 'vellora.camera';
export const CAMERA_MEMORY_DELAY_MS = 300;

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function readStoredCamera(): Camera | null {
  try {
    const data: unknown = JSON.parse(localStorage.getItem(CAMERA_KEY) ?? 'null');
    if (typeof data !== 'object' || data === null) return null;
    const { x, y, zoom } = data as Record<string, unknown>;
    if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(zoom)) return null;
    return zoom >= MIN_ZOOM && zoom <= MAX_ZOOM ? { x, y, zoom } : null;
  } catch {
    return null;
  }
}

/** Puts the camera where the user left it, or fits the view to the cards. */
export function restoreOrFitCamera(): 'restored' | 'fitted' {
  const stored = readStoredCamera();
  if (stored) {
    useCameraStore.getState().setCamera(stored);
    return 'restored';
  }
  fitCameraToAllCards();
  return 'fitted';
}

/** Remembers the camera a moment after it stops changing; answers the uninstall. */
export function installCameraMemory(): () => void {
  const timer = dueTimer(() => {
    const { x, y, zoom } = useCameraStore.getState();
    try {
      localStorage.setItem(CAMERA_KEY, JSON.stringify({ x, y, zoom }));
    } catch {
      // Losing the remembered view is harmless.
    }
  });
  const unsubscribe = useCameraStore.subscribe(() => timer.after(CAMERA_MEMORY_DELAY_MS));
  return () => {
    unsubscribe();
    timer.cancel();
  };
}
