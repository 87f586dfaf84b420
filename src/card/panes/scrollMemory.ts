// Where each card's notes and pane were scrolled to, kept in memory for this session only.

const offsets = new Map<string, number>();

/** Scrolling back to the top forgets the key. */
export function saveCardScroll(key: string, offset: number): void {
  if (offset > 0) offsets.set(key, offset);
  else offsets.delete(key);
}

export function getCardScroll(key: string): number {
  return offsets.get(key) ?? 0;
}

export function sourceScrollKey(cardId: string): string {
  return `${cardId}:source`;
}
