// What the selection menu and toolbar do to many cards at once.

import { copyCombinedCards } from '../card';
import { applyMetadataBatch, pushHistory, type MetadataChange, type PlacementMove } from '../history';
import { appToast, failMessage } from '../lib';
import { useCardStore, type CardMetadata } from '../store';

/** One batch entry per existing card, even where the colour is already the picked one. */
export function colourCards(ids: readonly string[], color: string | null): void {
  const cards = useCardStore.getState().cards;
  const entries: MetadataChange[] = [];
  for (const id of ids) {
    const card = cards.get(id);
    if (!card) continue;
    const before: Partial<CardMetadata> = card.metadata.color === undefined ? {} : { color: card.metadata.color };
    entries.push({ id, before, after: { color } });
  }
  applyMetadataBatch(entries);
}

export async function copyNotes(ids: readonly string[]): Promise<void> {
  const result = await copyCombinedCards(ids);
  if (result.ok) appToast(`已複製 ${result.count} 張卡的筆記,到 Word 直接貼上`, 'success');
  else appToast(failMessage('複製', result.reason), 'error');
}

/** Writes the moves that change a rounded position as one store update and one undo step. */
export function applyMoves(targets: readonly { id: string; x: number; y: number }[]): void {
  const placements = useCardStore.getState().placements;
  const moves: PlacementMove[] = [];
  for (const t of targets) {
    const p = placements.get(t.id);
    if (!p) continue;
    const toX = Math.floor(t.x + 0.5);
    const toY = Math.floor(t.y + 0.5);
    if (toX === p.x && toY === p.y) continue;
    moves.push({ id: t.id, fromX: p.x, fromY: p.y, toX, toY });
  }
  if (moves.length === 0) return;
  useCardStore.getState().moveManyTo(moves.map((m) => ({ id: m.id, x: m.toX, y: m.toY })));
  pushHistory({ kind: 'movePlacements', cards: moves });
}
