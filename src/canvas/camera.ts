// Camera maths. A world point p is shown at board point p × zoom + (x, y); board pixels coincide
// with the window's client pixels because the board fills the window.

import type { Bounds } from '../store';

export interface Camera {
  x: number;
  y: number;
  zoom: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The part of the board that no panel or toolbar covers, in board pixels. */
export interface VisibleArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const MIN_ZOOM = 0.05;
export const MAX_ZOOM = 4;

export function cleanZoom(z: number): number {
  return Math.round(z * 10_000) / 10_000;
}

export function limitZoom(z: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));
}

export function clampZoom(z: number): number {
  return cleanZoom(limitZoom(z));
}

/** True when one zoom is below 100 % and the other above; exactly 1 on either side is no crossing. */
export function crossesUnit(from: number, to: number): boolean {
  return (from < 1 && to > 1) || (from > 1 && to < 1);
}

export function screenToWorld(sx: number, sy: number, camera: Camera): Point {
  return { x: (sx - camera.x) / camera.zoom, y: (sy - camera.y) / camera.zoom };
}

export function worldToScreen(wx: number, wy: number, camera: Camera): Point {
  return { x: wx * camera.zoom + camera.x, y: wy * camera.zoom + camera.y };
}

/** World bounds of the viewport grown by `padding` board pixels on every side. */
export function getVisibleBounds(camera: Camera, width: number, height: number, padding = 200): Bounds {
  const topLeft = screenToWorld(-padding, -padding, camera);
  const bottomRight = screenToWorld(width + padding, height + padding, camera);
  return { minX: topLeft.x, minY: topLeft.y, maxX: bottomRight.x, maxY: bottomRight.y };
}

/** Halves before adding, so bounds near the number range's end still have a finite centre. */
export function boundsCenter(bounds: Bounds): Point {
  return { x: bounds.minX / 2 + bounds.maxX / 2, y: bounds.minY / 2 + bounds.maxY / 2 };
}

export interface FitOptions {
  padding?: number;
  maxZoom?: number;
  minZoom?: number;
}

/** The camera that shows the bounds centred in the area, never enlarging beyond `maxZoom`. */
export function fitCamera(bounds: Bounds, area: VisibleArea, options: FitOptions = {}): Camera {
  const { padding = 40, maxZoom = 1, minZoom = MIN_ZOOM } = options;
  const worldWidth = Math.max(1, bounds.maxX - bounds.minX);
  const worldHeight = Math.max(1, bounds.maxY - bounds.minY);
  const availableWidth = Math.max(1, area.width - 2 * padding);
  const availableHeight = Math.max(1, area.height - 2 * padding);
  const raw = Math.min(availableWidth / worldWidth, availableHeight / worldHeight);
  const zoom = cleanZoom(Math.min(maxZoom, Math.max(minZoom, raw)));
  const centre = boundsCenter(bounds);
  return { zoom, x: area.left + area.width / 2 - centre.x * zoom, y: area.top + area.height / 2 - centre.y * zoom };
}

/**
 * The camera after zooming by `factor` about a board point: a zoom that passes 100 % stops at
 * exactly 100 %, and the world point under the anchor stays put. Null when the zoom would not
 * change: at a limit, or for a factor that is not a positive finite number.
 */
export function zoomCameraAt(camera: Camera, screenX: number, screenY: number, factor: number): Camera | null {
  if (!(factor > 0 && Number.isFinite(factor))) return null;
  const raw = limitZoom(camera.zoom * factor);
  const zoom = crossesUnit(camera.zoom, raw) ? 1 : cleanZoom(raw);
  if (zoom === camera.zoom) return null;
  const f = zoom / camera.zoom;
  return { zoom, x: screenX - (screenX - camera.x) * f, y: screenY - (screenY - camera.y) * f };
}
