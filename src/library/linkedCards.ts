// Which cards a card's links reach: shared by the sidebar, the inspector and the info panel.
import { fromKindOf, toKindOf, type Card, type Link } from '../store';

export interface LinkRow {
  readonly linkId: string;
  /** The card at the other end. */
  readonly otherId: string;
}

/**
 * One row per link into (`incoming`) or out of the card, in link order, whose other end is an existing card;
 * sections and vanished cards are skipped.
 */
export function linkRows(
  links: Iterable<Link>,
  cards: ReadonlyMap<string, Card>,
  cardId: string,
  incoming: boolean,
): LinkRow[] {
  const rows: LinkRow[] = [];
  for (const link of links) {
    const here = incoming ? link.toId : link.fromId;
    const other = incoming ? link.fromId : link.toId;
    const otherKind = incoming ? fromKindOf(link) : toKindOf(link);
    if (here === cardId && otherKind === 'card' && cards.has(other)) rows.push({ linkId: link.id, otherId: other });
  }
  return rows;
}

/** The cards of the rows, once each, where each first appears. */
export function distinctCards(rows: readonly LinkRow[]): string[] {
  return [...new Set(rows.map((row) => row.otherId))];
}
