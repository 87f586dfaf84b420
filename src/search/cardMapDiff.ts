import { SnapshotMap, type Card } from '../store';

export interface CardMapChange {
  /** Cards new to the map or replaced in it, with the card they replaced. */
  readonly changed: readonly { readonly card: Card; readonly old: Card | undefined }[];
  readonly removed: readonly Card[];
}

/**
 * Follows successive snapshots of the card map. A snapshot made from the last one names the keys it
 * touched, so a typical change costs only lookups of those; any other map is compared entry by entry.
 */
export class CardMapFollower {
  private last: ReadonlyMap<string, Card> = new Map();

  /** The change since the map last seen; null when it is that map itself. */
  follow(cards: ReadonlyMap<string, Card>): CardMapChange | null {
    const last = this.last;
    if (cards === last) return null;
    this.last = cards;
    const touched = cards instanceof SnapshotMap ? cards.changedKeysSince(last) : null;
    return touched ? changeOfKeys(last, cards, new Set(touched)) : changeOfAll(last, cards);
  }
}

function changeOfKeys(last: ReadonlyMap<string, Card>, cards: ReadonlyMap<string, Card>, ids: Set<string>) {
  const changed: { card: Card; old: Card | undefined }[] = [];
  const removed: Card[] = [];
  for (const id of ids) {
    const [card, old] = [cards.get(id), last.get(id)];
    if (card === old) continue;
    if (card) changed.push({ card, old });
    else if (old) removed.push(old);
  }
  return { changed, removed };
}

function changeOfAll(last: ReadonlyMap<string, Card>, cards: ReadonlyMap<string, Card>): CardMapChange {
  const changed: { card: Card; old: Card | undefined }[] = [];
  let kept = 0;
  for (const [id, card] of cards) {
    const old = last.get(id);
    if (old) kept++;
    if (old !== card) changed.push({ card, old });
  }
  const removed: Card[] = [];
  // The removed cards are looked for only when some are missing.
  if (kept < last.size) for (const [id, old] of last) if (!cards.has(id)) removed.push(old);
  return { changed, removed };
}
