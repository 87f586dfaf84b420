import type { Card } from '../store';

/** djb2 over UTF-16 code units, wrapped to signed 32 bits, written in base 36. */
export function hashStr(text: string): string {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) | 0;
  return h.toString(36);
}

// Cards are immutable, so each version is hashed once; the weak keys keep no replaced card alive.
const memo = new WeakMap<Card, string>();

export function cardMdHash(card: Card): string {
  let hash = memo.get(card);
  if (hash === undefined) {
    hash = hashStr(card.md);
    memo.set(card, hash);
  }
  return hash;
}
