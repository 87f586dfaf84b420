import { useUiStore } from '../session';
import { jumpToCard } from '../canvas';
import { useCardStore } from '../store';

/** Goes to a referenced card: switches the full-screen card, or flies to a placed card and edits it. */
export function jumpToReferencedCard(cardId: string): boolean {
  const { cards, placements } = useCardStore.getState();
  if (!cards.has(cardId)) return false;
  const ui = useUiStore.getState();
  if (ui.fullscreenCardId !== null) {
    ui.setFullscreenCardId(cardId);
    return true;
  }
  if (!placements.has(cardId)) return false;
  jumpToCard(cardId, false);
  return true;
}
