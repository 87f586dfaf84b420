import { consumeInlineTags, extractCardTags } from '../tag';
import { useCardStore } from './cardStore';
import { syncWikilinks } from './wikilinks';

/**
 * The one way edited text of an existing card enters the store: inline tags move into the card's tags,
 * changed text is stored, and the wikilink links follow the text's card references.
 */
export function writeAndSyncWikilinks(cardId: string, text: string): void {
  const store = useCardStore.getState();
  const card = store.cards.get(cardId);
  // An editor closing after its card was deleted must not bring it back or link from it.
  if (!card) return;
  const { md, tags } = consumeInlineTags(text);
  const current = extractCardTags(card);
  const added = tags.filter((t) => !current.includes(t));
  if (added.length > 0) store.setMetadata(cardId, { tags: [...current, ...added] });
  if (card.md !== md) store.updateMd(cardId, md);
  syncWikilinks(cardId, md);
}
