// The answer's "[[ab12cd]]" names a cited card by the short id the prompt gave it; shown or saved,
// it must name the card in full or the card dialect reads it as a missing card.
import { shortId } from './rag';

const REF_RE = /\[\[([^[\]\n]+)\]\]/g;

export function expandShortRefs(text: string, citedCardIds: readonly string[]): string {
  if (citedCardIds.length === 0) return text;
  const byShort = new Map<string, string | null>();
  for (const id of citedCardIds) {
    const short = shortId(id);
    // Two cited cards under one short id: neither is meant for sure, so the text stays.
    byShort.set(short, byShort.has(short) && byShort.get(short) !== id ? null : id);
  }
  return text.replace(REF_RE, (whole, inner: string) => {
    const full = byShort.get(inner.trim());
    return full ? `[[${full}]]` : whole;
  });
}
