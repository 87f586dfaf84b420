// The one way a card written by the assistant reaches the board: placed, flashed, linked from its
// sources and undoable in one step.
import { pushHistory } from '../history';
import { useCardStore, useLinkStore, type CardMetadata, type Link } from '../store';
import { useEditingStore, useNewCardFlash } from '../session';

export const AI_CARD_WIDTH = 480;
export const AI_CARD_HEIGHT = 320;

export interface SpawnAiCardArgs {
  md: string;
  metadata: CardMetadata;
  sourceCardIds: readonly string[];
  placement: { x: number; y: number; width?: number; height?: number };
  enterEditing?: boolean;
}

export const aiLinkId = (sourceId: string, cardId: string) => `ai_${sourceId}_${cardId}`;

/** Returns the new card's id. Source ids that name no card (any more) get no link. */
export function spawnAiCard({ md, metadata, sourceCardIds, placement, enterEditing = true }: SpawnAiCardArgs): string {
  const id = crypto.randomUUID();
  const now = Date.now();
  const card = { id, md, metadata, createdAt: now, updatedAt: now };
  const box = {
    cardId: id,
    x: placement.x,
    y: placement.y,
    width: placement.width ?? AI_CARD_WIDTH,
    height: placement.height ?? AI_CARD_HEIGHT,
  };
  const cards = useCardStore.getState();
  cards.addCard(card, box);
  useNewCardFlash.getState().flash([id]);

  const links = new Map<string, Link>();
  for (const sourceId of sourceCardIds) {
    if (sourceId === id || !useCardStore.getState().cards.has(sourceId)) continue;
    const link: Link = { id: aiLinkId(sourceId, id), fromId: sourceId, toId: id, type: 'manual', createdAt: now };
    links.set(link.id, link);
  }
  const made = [...links.values()];
  if (made.length > 0) useLinkStore.getState().addLinks(made);
  pushHistory({ kind: 'spawnAiCard', card, placement: box, links: made });
  if (enterEditing) useEditingStore.getState().setEditing(id);
  return id;
}
