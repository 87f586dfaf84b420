import { useCardStore } from './cardStore';
import { replaceWikilinks } from './linkStore';

/** A card reference: six or more id characters between double square brackets. */
export const CARD_REF_RE = /\[\[[A-Za-z0-9_-]{6,}\]\]/;

const CARD_REFERENCES = new RegExp(CARD_REF_RE.source, 'g');

/** The distinct card ids written as card references, in order of first appearance. */
export function extractWikilinkTargets(text: string): string[] {
  return [...new Set(Array.from(text.matchAll(CARD_REFERENCES), (m) => m[0].slice(2, -2)))];
}

/** Makes the card's wikilink links match the references of the text that name other existing cards. */
export function syncWikilinks(cardId: string, text: string): void {
  const { cards } = useCardStore.getState();
  replaceWikilinks(
    cardId,
    extractWikilinkTargets(text).filter((id) => id !== cardId && cards.has(id)),
  );
}

/**
 * Brings into line the wikilinks of every other card whose text names one of the listed cards; for
 * cards that came back (an undone removal, a redone creation), as texts may have changed meanwhile.
 */
export function syncWikilinksNaming(ids: readonly string[]): void {
  const named = new Set(ids);
  for (const card of useCardStore.getState().cards.values()) {
    if (named.has(card.id) || !card.md.includes('[[')) continue;
    if (extractWikilinkTargets(card.md).some((id) => named.has(id))) syncWikilinks(card.id, card.md);
  }
}
