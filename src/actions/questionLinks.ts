import { useLinkDraft } from '../canvas';
import { answerQuestionInMd } from '../card';
import { useCardStore, writeAndSyncWikilinks } from '../store';

/**
 * Starts drawing from the card that holds the handle; a drop on another card calls `onDrop` with
 * (target card id, this card id) and creates no link. False when the handle sits in no placed card.
 */
export function startQuestionLinkDraft(handle: Element, onDrop: (targetId: string, cardId: string) => void): boolean {
  const cardId = handle.closest('[data-card]')?.getAttribute('data-card');
  const placement = cardId ? useCardStore.getState().placements.get(cardId) : undefined;
  if (!cardId || !placement) return false;
  const draft = useLinkDraft.getState();
  draft.start(cardId, 'card', placement.x + placement.width / 2, placement.y + placement.height / 2);
  draft.setOnDrop((targetId) => onDrop(targetId, cardId));
  return true;
}

/** Answers question n of the card with a reference to the target, through the write path. */
export function answerQuestionOnCard(cardId: string, n: number, targetId: string): void {
  const card = useCardStore.getState().cards.get(cardId);
  if (!card) return;
  const md = answerQuestionInMd(card.md, n, targetId);
  if (md !== card.md) writeAndSyncWikilinks(cardId, md);
}
