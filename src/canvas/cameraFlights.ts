// Program-driven camera moves glide instead of jumping: one flight engine, the smooth wheel zoom that
// chases a compounding target, and the public moves built on them. At most one flight and one smooth
// zoom exist; each excludes the other. Both step in the camera phase of the board's frame, on its clock.

import { cardBounds, useCardStore, useSectionStore } from '../store';
import { useEditingStore, useSelectionStore } from '../session';
import { boundsCenter, clampZoom, crossesUnit, fitCamera, type Camera, type Point } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { visibleCenterScreen, visibleRect } from './visibleArea';
import { boardFrames } from './frameLoop';
import { reducedMotion } from './reducedMotion';

/** Factor of one step of the zoom buttons and keys. */
export const ZOOM_STEP = 1.25;
/** Time constant of the smooth wheel zoom. */
export const SMOOTH_TAU_MS = 50;
const ZOOM_STEP_MS = 180;

export interface FlightOptions {
  duration?: number | 'auto';
  /** The board point about which the flight is computed; the window's centre by default. */
  center?: Point;
}

interface SmoothZoom {
  target: number;
  ax: number;
  ay: number;
  lastT: number;
}

/** One step of the running flight at a frame's time. */
let flight: ((time: number) => void) | null = null;
let smooth: SmoothZoom | null = null;
const flightJob = boardFrames.job('camera', (time) => flight?.(time));
const smoothJob = boardFrames.job('camera', (time) => smoothStep(time));

// cubic-bezier(.32, .72, 0, 1): starts fast, settles slowly.
const bezier = (t: number, p1: number, p2: number) => 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3;
const bezierSlope = (t: number, p1: number, p2: number) =>
  3 * (1 - t) ** 2 * p1 + 6 * (1 - t) * t * (p2 - p1) + 3 * t * t * (1 - p2);

export function ease(x: number): number {
  let t = x;
  for (let i = 0; i < 6; i++) {
    const slope = bezierSlope(t, 0.32, 0);
    if (Math.abs(slope) < 1e-6) break;
    t = Math.min(1, Math.max(0, t - (bezier(t, 0.32, 0) - x) / slope));
  }
  return bezier(t, 0.72, 1);
}

const worldUnder = (c: Point, camera: Camera): Point => ({
  x: (c.x - camera.x) / camera.zoom,
  y: (c.y - camera.y) / camera.zoom,
});

/** 240..420 ms: longer for longer trips (measured at the destination zoom) and bigger zoom changes. */
export function autoDuration(from: Camera, to: Camera, center: Point): number {
  const wA = worldUnder(center, from);
  const wB = worldUnder(center, to);
  const px = Math.hypot(wB.x - wA.x, wB.y - wA.y) * to.zoom;
  const zoomPart = 120 * Math.abs(Math.log(to.zoom / from.zoom));
  return Math.min(420, Math.max(240, 200 + px / 8 + zoomPart));
}

export function cancelCameraFlight(): void {
  flight = null;
}

export function cancelSmoothZoom(): void {
  smooth = null;
}

export function cancelCameraAnimation(): void {
  cancelCameraFlight();
  cancelSmoothZoom();
}

const isFiniteCamera = (c: Camera) => Number.isFinite(c.x) && Number.isFinite(c.y) && Number.isFinite(c.zoom);

export function animateCameraTo(target: Camera, options: FlightOptions = {}): void {
  cancelCameraAnimation();
  const from = currentCamera();
  const to = { x: target.x, y: target.y, zoom: clampZoom(target.zoom) };
  // A damaged target must never become the camera.
  if (!isFiniteCamera(to)) return;
  if (from.x === to.x && from.y === to.y && from.zoom === to.zoom) return;
  const { setCamera } = useCameraStore.getState();
  const center = options.center ?? { x: window.innerWidth / 2, y: window.innerHeight / 2 };
  const requested = options.duration ?? 'auto';
  const duration = reducedMotion() ? 0 : requested === 'auto' ? autoDuration(from, to, center) : requested;
  if (!(duration > 0)) {
    setCamera(to);
    return;
  }
  const wA = worldUnder(center, from);
  const wB = worldUnder(center, to);
  const start = boardFrames.now();
  const step = (time: number) => {
    // A frame's time is when it began, which may fall a little before the flight was asked for.
    const t = Math.min(1, Math.max(0, time - start) / duration);
    if (t >= 1) {
      flight = null;
      setCamera(to);
      return;
    }
    const e = ease(t);
    // Geometric zoom, while the world point under the centre travels on a straight line.
    const zoom = from.zoom * (to.zoom / from.zoom) ** e;
    const wx = wA.x + (wB.x - wA.x) * e;
    const wy = wA.y + (wB.y - wA.y) * e;
    setCamera({ zoom, x: center.x - wx * zoom, y: center.y - wy * zoom });
    flightJob.mark();
  };
  flight = step;
  flightJob.mark();
}

function smoothStep(now: number): void {
  const s = smooth;
  if (!s) return;
  const dt = Math.min(64, Math.max(1, now - s.lastT));
  s.lastT = now;
  const { zoom, zoomAt } = useCameraStore.getState();
  const ratio = s.target / zoom;
  if (Math.abs(Math.log(ratio)) >= 0.002) {
    zoomAt(s.ax, s.ay, ratio ** (1 - Math.exp(-dt / SMOOTH_TAU_MS)));
    // A step lost to the four-decimal rounding would leave the zoom stuck short of the target.
    if (useCameraStore.getState().zoom !== zoom) {
      smoothJob.mark();
      return;
    }
  }
  smooth = null;
  zoomAt(s.ax, s.ay, s.target / useCameraStore.getState().zoom);
}

/** A notched wheel step: successive notches compound on the target, not on the zoom reached so far. */
export function smoothZoomBy(factor: number, ax: number, ay: number): void {
  cancelCameraFlight();
  const base = smooth?.target ?? useCameraStore.getState().zoom;
  let target = clampZoom(base * factor);
  if (!Number.isFinite(target)) return;
  if (crossesUnit(base, target)) target = 1;
  if (reducedMotion()) {
    cancelSmoothZoom();
    const { zoom, zoomAt } = useCameraStore.getState();
    zoomAt(ax, ay, target / zoom);
    return;
  }
  smooth = { target, ax, ay, lastT: boardFrames.now() };
  smoothJob.mark();
}

export interface JumpOptions {
  duration?: number | 'auto';
}

/**
 * Flies to a placed card's centre within the visible area, raising the zoom to 1 below 0.8, and
 * unless previewing makes it the edited card at once, while the flight goes on.
 */
export function jumpToCard(cardId: string, preview = false, options: JumpOptions = {}): void {
  const placement = useCardStore.getState().placements.get(cardId);
  const bounds = placement && cardBounds([placement]);
  if (!bounds) return;
  const { x: cx, y: cy } = boundsCenter(bounds);
  const current = useCameraStore.getState().zoom;
  const zoom = current < 0.8 ? 1 : current;
  const s = visibleCenterScreen();
  animateCameraTo({ zoom, x: s.x - cx * zoom, y: s.y - cy * zoom }, { duration: options.duration, center: s });
  if (!preview) useEditingStore.getState().setEditing(cardId);
}

/** Frames every placed card and every section, so a section reaching past its cards is in view too. */
export function fitAllCardsAnimated(): void {
  const sections = useSectionStore.getState().sections.values();
  const bounds = cardBounds([...useCardStore.getState().placements.values(), ...sections]);
  if (bounds) animateCameraTo(fitCamera(bounds, visibleRect()), { center: visibleCenterScreen() });
}

/** False, leaving the camera alone, when none of the selected cards is placed. */
export function fitSelectionAnimated(): boolean {
  const { placements } = useCardStore.getState();
  const selected = [...useSelectionStore.getState().selectedIds].flatMap((id) => placements.get(id) ?? []);
  const bounds = cardBounds(selected);
  if (!bounds) return false;
  animateCameraTo(fitCamera(bounds, visibleRect(), { padding: 80 }), { center: visibleCenterScreen() });
  return true;
}

/** A zoom step about the visible centre; unlike wheel zooming it does not stop at 100 %. */
export function zoomAroundCenter(factor: number, duration = ZOOM_STEP_MS): void {
  const c = visibleCenterScreen();
  const camera = currentCamera();
  const zoom = clampZoom(camera.zoom * factor);
  const f = zoom / camera.zoom;
  // At a limit the view stays exactly in place; recomputing x and y would drift them by rounding.
  const target = f === 1 ? camera : { zoom, x: c.x - (c.x - camera.x) * f, y: c.y - (c.y - camera.y) * f };
  animateCameraTo(target, { duration, center: c });
}

export function zoomTo(zoom: number): void {
  zoomAroundCenter(zoom / useCameraStore.getState().zoom);
}
