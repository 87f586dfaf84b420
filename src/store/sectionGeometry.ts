import { cardBounds } from './bounds';
import type { Box, Placement, Section } from './types';

export const SECTION_BBOX_PADDING = 80;

/** Ids of the placements whose centre lies inside the section, edges included, in map order. */
export function cardsInSection(section: Section, placements: ReadonlyMap<string, Placement>): string[] {
  const ids: string[] = [];
  for (const p of placements.values()) {
    const cx = p.x + p.width / 2;
    const cy = p.y + p.height / 2;
    if (cx >= section.x && cx <= section.x + section.width && cy >= section.y && cy <= section.y + section.height) {
      ids.push(p.cardId);
    }
  }
  return ids;
}

/**
 * The box around the listed placements grown by `padding` on every side; null when none is placed.
 * A damaged row with non-finite numbers is left out, so a new section never gets a NaN frame.
 */
export function bboxOfPlacements(
  ids: Iterable<string>,
  placements: ReadonlyMap<string, Placement>,
  padding = SECTION_BBOX_PADDING,
): Box | null {
  const bounds = cardBounds(Array.from(ids, (id) => placements.get(id)).filter((p) => p !== undefined));
  if (!bounds) return null;
  return {
    x: bounds.minX - padding,
    y: bounds.minY - padding,
    width: bounds.maxX - bounds.minX + 2 * padding,
    height: bounds.maxY - bounds.minY + 2 * padding,
  };
}
