// Moving between cards with the keyboard: the nearest card in a direction, or nearest a point.

import { useCardStore } from '../../store';
import { useSelectionStore } from '../../session';
import { jumpToCard } from '../cameraFlights';
import { screenToWorld } from '../camera';
import { currentCamera } from '../cameraStore';
import { visibleCenterScreen, visibleRect } from '../visibleArea';
import { drawnBox } from './geometry';

export type Direction = 'left' | 'right' | 'up' | 'down';

export interface NavBox {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** How much more a gap across the direction counts than one along it. */
export const ORTHO_WEIGHT = 2;
const FOCUS_RETRY_MS = 480;

/** The empty distance between two intervals; 0 when they overlap or touch. */
export function gap(a0: number, a1: number, b0: number, b1: number): number {
  return Math.max(0, b0 - a1, a0 - b1);
}

const centre = (b: NavBox) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

function beyond(origin: NavBox, b: NavBox, direction: Direction): boolean {
  const o = centre(origin);
  const c = centre(b);
  if (direction === 'right') return c.x > o.x;
  if (direction === 'left') return c.x < o.x;
  if (direction === 'down') return c.y > o.y;
  return c.y < o.y;
}

export function nearestInDirection(origin: NavBox, boxes: readonly NavBox[], direction: Direction): string | null {
  const horizontal = direction === 'left' || direction === 'right';
  const o = centre(origin);
  let best: { id: string; score: number; dist: number } | null = null;
  for (const b of boxes) {
    if (b.id === origin.id || !beyond(origin, b, direction)) continue;
    const gx = gap(origin.x, origin.x + origin.width, b.x, b.x + b.width);
    const gy = gap(origin.y, origin.y + origin.height, b.y, b.y + b.height);
    const score = horizontal ? gx + ORTHO_WEIGHT * gy : gy + ORTHO_WEIGHT * gx;
    const c = centre(b);
    const dist = Math.hypot(c.x - o.x, c.y - o.y);
    if (!best || score < best.score || (score === best.score && dist < best.dist)) best = { id: b.id, score, dist };
  }
  return best?.id ?? null;
}

/** The box nearest the point (0 inside it); the first among equals. */
export function nearestToPoint(x: number, y: number, boxes: readonly NavBox[]): string | null {
  let best: { id: string; dist: number } | null = null;
  for (const b of boxes) {
    const dist = Math.hypot(gap(x, x, b.x, b.x + b.width), gap(y, y, b.y, b.y + b.height));
    if (!best || dist < best.dist) best = { id: b.id, dist };
  }
  return best?.id ?? null;
}

function navigationBoxes(): NavBox[] {
  return [...useCardStore.getState().placements.values()].map((p) => ({ id: p.cardId, ...drawnBox(p) }));
}

function cardElement(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-card="${CSS.escape(id)}"]`);
}

function originId(boxes: ReadonlyMap<string, NavBox>): string | null {
  const focused = document.activeElement?.closest('[data-card]')?.getAttribute('data-card');
  if (focused && boxes.has(focused)) return focused;
  const last = [...useSelectionStore.getState().selectedIds].at(-1);
  return last !== undefined && boxes.has(last) ? last : null;
}

function insideVisibleArea(b: NavBox): boolean {
  const area = visibleRect();
  const camera = currentCamera();
  const a = screenToWorld(area.left, area.top, camera);
  const z = screenToWorld(area.left + area.width, area.top + area.height, camera);
  return b.x >= a.x && b.y >= a.y && b.x + b.width <= z.x && b.y + b.height <= z.y;
}

/** False when no card is placed (the key is then left to the system). */
export function jumpToNeighborCard(direction: Direction): boolean {
  const list = navigationBoxes();
  if (list.length === 0) return false;
  const boxes = new Map(list.map((b) => [b.id, b]));
  const origin = originId(boxes);
  let target: string | null;
  if (origin !== null) target = nearestInDirection(boxes.get(origin)!, list, direction);
  else {
    const c = visibleCenterScreen();
    const w = screenToWorld(c.x, c.y, currentCamera());
    target = nearestToPoint(w.x, w.y, list);
  }
  if (target === null) return true;
  useSelectionStore.getState().set([target]);
  if (!insideVisibleArea(boxes.get(target)!)) jumpToCard(target, true);
  const id = target;
  const element = cardElement(id);
  if (element) element.focus({ preventScroll: true });
  else setTimeout(() => cardElement(id)?.focus({ preventScroll: true }), FOCUS_RETRY_MS);
  return true;
}
