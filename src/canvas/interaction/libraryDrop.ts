// Cards dragged from the card library onto the board: the drag data and where the cards land.

import { DEFAULT_CARD_HEIGHT, DEFAULT_CARD_WIDTH, useCardStore } from '../../store';
import { useNewCardFlash } from '../../session';

export const LIBRARY_DRAG_MIME = 'application/x-vellora-card-id';
export const LIBRARY_DRAG_IDS_MIME = 'application/x-vellora-card-ids';
/** World pixels between dropped cards. */
export const DROP_GAP = 40;

export interface DragData {
  getData(type: string): string;
}

/** The list entry when it parses as a list (its texts), else the single id; empty when there is none. */
export function readDraggedIds(data: DragData): string[] {
  const list = data.getData(LIBRARY_DRAG_IDS_MIME);
  if (list) {
    try {
      const parsed: unknown = JSON.parse(list);
      if (Array.isArray(parsed)) return parsed.filter((v): v is string => typeof v === 'string');
    } catch {
      // not JSON: the single id below
    }
  }
  const one = data.getData(LIBRARY_DRAG_MIME);
  return one ? [one] : [];
}

/** Top-left corners of a grid of n default-sized cards centred on the point, row by row. */
export function gridDropPositions(n: number, cx: number, cy: number): { x: number; y: number }[] {
  if (!(n > 0)) return [];
  const stepX = DEFAULT_CARD_WIDTH + DROP_GAP;
  const stepY = DEFAULT_CARD_HEIGHT + DROP_GAP;
  const columns = Math.ceil(Math.sqrt(n));
  const rows = Math.ceil(n / columns);
  const left = cx - ((columns - 1) * stepX + DEFAULT_CARD_WIDTH) / 2;
  const top = cy - ((rows - 1) * stepY + DEFAULT_CARD_HEIGHT) / 2;
  return Array.from({ length: n }, (_, i) => ({
    x: Math.floor(left + (i % columns) * stepX + 0.5),
    y: Math.floor(top + Math.floor(i / columns) * stepY + 0.5),
  }));
}

/** Places the given cards that exist and are not yet on the board around the world point; no undo step. */
export function placeDroppedCards(ids: readonly string[], wx: number, wy: number): string[] {
  const { cards, placements, addPlacement } = useCardStore.getState();
  const fresh = [...new Set(ids)].filter((id) => cards.has(id) && !placements.has(id));
  if (fresh.length === 0 || !Number.isFinite(wx) || !Number.isFinite(wy)) return [];
  gridDropPositions(fresh.length, wx, wy).forEach((pos, i) => addPlacement(fresh[i]!, pos.x, pos.y));
  useNewCardFlash.getState().flash(fresh);
  return fresh;
}
