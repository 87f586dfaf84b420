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

/** The box around the listed placements grown by `padding` on every side; null when none is placed. */
export function bboxOfPlacements(
  ids: Iterable<string>,
  placements: ReadonlyMap<string, Placement>,
  padding = SECTION_BBOX_PADDING,
): Box | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const id of ids) {
    const p = placements.get(id);
    if (!p) continue;
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x + p.width);
    maxY = Math.max(maxY, p.y + p.height);
  }
  if (minX === Infinity) return null;
  return { x: minX - padding, y: minY - padding, width: maxX - minX + 2 * padding, height: maxY - minY + 2 * padding };
}
