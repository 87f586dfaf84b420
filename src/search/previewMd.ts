import { cutUnitsWithEllipsis } from '../lib/text';

export const RESULT_PREVIEW_LEN = 60;

const BLOCK_MARKER = /^\s*(?:#{1,6}|[-*+>]|\d+\.)\s+/gmu;

/** One line of card text for a result row: block markers off, whitespace folded, at most 60 units. */
export function previewMd(md: string): string {
  const flat = md.replace(BLOCK_MARKER, '').replace(/\s+/gu, ' ').trim();
  return cutUnitsWithEllipsis(flat, RESULT_PREVIEW_LEN);
}
