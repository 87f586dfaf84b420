// Boxes as the board draws them: a collapsed card shows only its 42-pixel header, so hit tests,
// box selection, link targets, snapping and keyboard navigation use that box, not the stored one.

import { searchBounds, useCardStore, type Bounds, type Box, type Placement } from '../../store';
import { useCardZOrderStore } from '../../session';
import { visibleH } from '../linkGeometry';

export function drawnBox(p: Placement): Box {
  return { x: p.x, y: p.y, width: p.width, height: visibleH(p) };
}

function meets(b: Box, area: Bounds): boolean {
  return b.x <= area.maxX && b.x + b.width >= area.minX && b.y <= area.maxY && b.y + b.height >= area.minY;
}

/** Cards whose drawn box meets the world rectangle (touching counts), in the index's order. */
export function cardsInArea(area: Bounds): string[] {
  const { placements } = useCardStore.getState();
  const ids: string[] = [];
  for (const stored of searchBounds(area)) {
    // A drawn box is the stored one or its top part, so only a card whose top lies above the area can miss.
    if (stored.minY < area.minY) {
      const p = placements.get(stored.cardId);
      if (!p || !meets(drawnBox(p), area)) continue;
    }
    ids.push(stored.cardId);
  }
  return ids;
}

/** The ids in drawing order: lowest of the stacking order first, the given order among equals. */
export function inStackingOrder(
  ids: readonly string[],
  order: ReadonlyMap<string, number> = useCardZOrderStore.getState().order,
): string[] {
  if (order.size === 0) return [...ids];
  return ids
    .map((id, i) => ({ id, i, z: order.get(id) ?? 0 }))
    .sort((a, b) => a.z - b.z || a.i - b.i)
    .map((e) => e.id);
}

/**
 * The card drawn on top at a world point: the highest in the stacking order, and among equals the one the
 * painting draws last (the id order of the visible list), so the hit agrees with what is seen.
 */
export function hitCardAtPoint(wx: number, wy: number): string | null {
  if (!Number.isFinite(wx) || !Number.isFinite(wy)) return null;
  const hits = cardsInArea({ minX: wx, minY: wy, maxX: wx, maxY: wy }).sort();
  return inStackingOrder(hits).at(-1) ?? null;
}
