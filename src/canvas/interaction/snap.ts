// Snapping a dragged box to the edges and centres of its neighbours, and the guides that show it.

import { create } from 'zustand';
import type { Box, Section } from '../../store';

export type SnapGuide =
  | { readonly axis: 'vertical'; readonly x: number; readonly minY: number; readonly maxY: number }
  | { readonly axis: 'horizontal'; readonly y: number; readonly minX: number; readonly maxX: number };

export interface SnapResult {
  readonly x: number;
  readonly y: number;
  readonly guides: readonly SnapGuide[];
}

/** Board pixels within which an edge or centre snaps to a neighbour's line. */
export const SNAP_PX = 6;

interface Line {
  readonly at: number;
  readonly from: number;
  readonly to: number;
}

const features = (start: number, size: number) => [start, start + size / 2, start + size];

/** The smallest correction within reach; of equal ones the first found is kept. */
function correction(feats: readonly number[], lines: readonly Line[], threshold: number): number | null {
  let best: number | null = null;
  for (const f of feats) {
    for (const line of lines) {
      const delta = line.at - f;
      if (Math.abs(delta) <= threshold && (best === null || Math.abs(delta) < Math.abs(best))) best = delta;
    }
  }
  return best;
}

/** Guides for every line that a feature of the snapped box lies on; one per position. */
function guidesOn(
  feats: readonly number[],
  lines: readonly Line[],
  from: number,
  to: number,
  make: (at: number, from: number, to: number) => SnapGuide,
): SnapGuide[] {
  const out: SnapGuide[] = [];
  const seen = new Set<number>();
  for (const f of feats) {
    for (const line of lines) {
      const key = Math.round(line.at * 100);
      if (Math.abs(line.at - f) >= 0.5 || seen.has(key)) continue;
      seen.add(key);
      out.push(make(line.at, Math.min(from, line.from), Math.max(to, line.to)));
    }
  }
  return out;
}

export function computeSnap(box: Box, neighbours: readonly Box[], threshold: number): SnapResult {
  if (neighbours.length === 0) return { x: box.x, y: box.y, guides: [] };
  const vertical: Line[] = [];
  const horizontal: Line[] = [];
  for (const n of neighbours) {
    for (const at of features(n.x, n.width)) vertical.push({ at, from: n.y, to: n.y + n.height });
    for (const at of features(n.y, n.height)) horizontal.push({ at, from: n.x, to: n.x + n.width });
  }
  const dx = correction(features(box.x, box.width), vertical, threshold);
  const dy = correction(features(box.y, box.height), horizontal, threshold);
  const x = box.x + (dx ?? 0);
  const y = box.y + (dy ?? 0);
  const guides: SnapGuide[] = [];
  if (dx !== null) {
    guides.push(
      ...guidesOn(features(x, box.width), vertical, y, y + box.height, (at, minY, maxY) => ({
        axis: 'vertical',
        x: at,
        minY,
        maxY,
      })),
    );
  }
  if (dy !== null) {
    guides.push(
      ...guidesOn(features(y, box.height), horizontal, x, x + box.width, (at, minX, maxX) => ({
        axis: 'horizontal',
        y: at,
        minX,
        maxX,
      })),
    );
  }
  return { x, y, guides };
}

/** The smallest section containing the point, edges included; the first in order among equal areas. */
export function sectionAtPoint(wx: number, wy: number, sections: Iterable<Section>): string | null {
  let best: Section | null = null;
  for (const s of sections) {
    if (wx < s.x || wx > s.x + s.width || wy < s.y || wy > s.y + s.height) continue;
    if (!best || s.width * s.height < best.width * best.height) best = s;
  }
  return best?.id ?? null;
}

export interface SnapState {
  readonly guides: readonly SnapGuide[];
  setGuides(guides: readonly SnapGuide[]): void;
  clear(): void;
}

const NONE: readonly SnapGuide[] = [];

export const useSnapStore = create<SnapState>()((set) => ({
  guides: NONE,
  setGuides: (guides) => set((s) => (guides.length === 0 && s.guides.length === 0 ? s : { guides })),
  clear: () => set((s) => (s.guides.length === 0 ? s : { guides: NONE })),
}));
