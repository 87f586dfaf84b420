import type { Card } from '../store';

export interface CardMapChange {
  /** Cards new to the map or replaced in it, with the card they replaced. */
  readonly changed: readonly { readonly card: Card; readonly old: Card | undefined }[];
  readonly removed: readonly Card[];
}

/**
 * Follows successive snapshots of the card map. A plain mirror of the last one keeps each step to one pass
 * over the new map with cheap lookups, and the removed cards are looked for only when some are missing.
 */
export class CardMapFollower {
  private readonly mirror = new Map<string, Card>();
  private last: ReadonlyMap<string, Card> | null = null;

  /** The change since the map last seen; null when it is that map itself. */
  follow(cards: ReadonlyMap<string, Card>): CardMapChange | null {
    if (cards === this.last) return null;
    this.last = cards;
    const before = this.mirror.size;
    const changed: { card: Card; old: Card | undefined }[] = [];
    let kept = 0;
    for (const [id, card] of cards) {
      const old = this.mirror.get(id);
      if (old) kept++;
      if (old === card) continue;
      changed.push({ card, old });
      this.mirror.set(id, card);
    }
    const removed: Card[] = [];
    if (kept < before) {
      for (const [id, card] of this.mirror) {
        if (cards.has(id)) continue;
        removed.push(card);
        this.mirror.delete(id);
      }
    }
    return { changed, removed };
  }
}
