// Full-text index over card headings (levels 1 to 3) and luhmannId. It lives in memory only, follows the
// card store by subscription from the page's start, and is rebuilt at every start.
import MiniSearch from 'minisearch';
import { subscribeOnce, cutUnits } from '../lib';
import { useCardStore, type Card } from '../store';
import { CardMapFollower } from './cardMapDiff';
import { topMatches, type TopMatch } from './topMatches';

export type FulltextHit = TopMatch;

interface CardDocument {
  id: string;
  headings: string;
  luhmannId: string;
}

const FIELDS = ['headings', 'luhmannId'];
const SEARCH_OPTIONS = { fields: FIELDS, fuzzy: 0.2 };
const MAX_QUERY_UNITS = 1_000;
const HEADING = /^#{1,3}\s+([\s\S]+)$/;
const TERM_SEPARATOR = /[^\p{L}\p{N}]+/u;

/** The texts of all heading lines of levels 1 to 3, in order, joined by single spaces. */
export function extractHeadings(md: string): string {
  const headings: string[] = [];
  for (const line of md.split('\n')) {
    const match = HEADING.exec(line.trim());
    if (match?.[1]) headings.push(match[1]);
  }
  return headings.join(' ');
}

/** Runs of letters and digits; a run of Han characters is one term, and so is an id like 1a2b. */
export function tokenize(text: string): string[] {
  return text.split(TERM_SEPARATOR).filter((term) => term.length > 0);
}

// Cards are immutable, so a card's document is worked out once: an edit needs the replaced card's
// document again to remove it.
const documents = new WeakMap<Card, CardDocument>();

function documentOf(card: Card): CardDocument {
  let document = documents.get(card);
  if (!document) {
    document = { id: card.id, headings: extractHeadings(card.md), luhmannId: card.luhmannId ?? '' };
    documents.set(card, document);
  }
  return document;
}

const sameDocument = (a: CardDocument, b: CardDocument) =>
  a.id === b.id && a.headings === b.headings && a.luhmannId === b.luhmannId;

/** The index of one card map, brought up to date by diffing each new map against the last one. */
export class FulltextIndex {
  private readonly index = FulltextIndex.create();
  private readonly follower = new CardMapFollower();

  private static create(): MiniSearch<CardDocument> {
    return new MiniSearch<CardDocument>({
      fields: FIELDS,
      tokenize,
      // What the library's own search would use; queries go through topMatches, which matches it.
      searchOptions: { prefix: true, fuzzy: SEARCH_OPTIONS.fuzzy },
    });
  }

  sync(cards: ReadonlyMap<string, Card>): void {
    const change = this.follower.follow(cards);
    if (!change) return;
    for (const { card, old } of change.changed) {
      const document = documentOf(card);
      // Typing in a card's body or tagging it leaves its terms as they were.
      if (old && sameDocument(documentOf(old), document)) continue;
      // MiniSearch's replace and discard drop terms lazily, which lets scores drift after edits;
      // removing by the old document keeps the index identical to a fresh build.
      if (old) this.index.remove(documentOf(old));
      this.index.add(document);
    }
    for (const old of change.removed) this.index.remove(documentOf(old));
  }

  search(query: string, limit: number): FulltextHit[] {
    // A pasted page must not freeze typing: fuzzy matching costs grow with every term and its length.
    const terms = new Set(tokenize(cutUnits(query.trim(), MAX_QUERY_UNITS)));
    if (terms.size === 0) return [];
    return topMatches(this.index, [...terms], SEARCH_OPTIONS, limit);
  }
}

const storeIndex = new FulltextIndex();

/**
 * Keeps the index in step with the card store from now on; answers the stop. The page starts it before the
 * box is loaded, so the load builds the index; a search made before that starts it itself.
 */
export const followCardsForFulltext = subscribeOnce(() => {
  storeIndex.sync(useCardStore.getState().cards);
  return useCardStore.subscribe((state) => storeIndex.sync(state.cards));
});

/** At most `limit` cards whose headings or luhmannId match the query, best first. */
export function searchFulltext(query: string, limit = 10): FulltextHit[] {
  followCardsForFulltext();
  return storeIndex.search(query, limit);
}
