// Titles and short labels of cards, and the notes of a card without its details blocks.
import { cutUnitsWithEllipsis } from '../../lib/text';
import { DETAILS_CLOSE_RE, DETAILS_OPEN_RE, isBlank } from './patterns';

export const UNKNOWN_CARD_LABEL = '未知卡片';
export const BLANK_CARD_LABEL = '空白卡片';
/** Longest preview label, in UTF-16 code units, before the ellipsis. */
export const MAX_LEN = 20;

const FENCE_LINE_RE = /^[ \t]*```/;
const DIVIDER_LINE_RE = /^[ \t]*-{3,}[ \t]*$/;

function firstNonBlankLine(md: string): string {
  return (
    md
      .split('\n')
      .find((line) => !isBlank(line))
      ?.trim() ?? ''
  );
}

/** The first non-blank line without heading marks, a bullet and a quote mark; may be empty. */
export function firstLineTitle(md: string): string {
  return firstNonBlankLine(md)
    .replace(/^#+\s*/, '')
    .replace(/^[-*]\s+/, '')
    .replace(/^>\s*/, '');
}

/** The label of a referenced card; `null` or `undefined` when there is no such card. */
export function previewLabel(md: string | null | undefined): string {
  if (md == null) return UNKNOWN_CARD_LABEL;
  const line = firstNonBlankLine(md).replace(/^#+\s*/, '');
  return line ? cutUnitsWithEllipsis(line, MAX_LEN) : BLANK_CARD_LABEL;
}

/** The text without details blocks (the source block among them) and dividers; fenced code stays. */
export function stripSourceSections(md: string): string {
  const kept: string[] = [];
  let depth = 0;
  let inFence = false;
  for (const line of md.split('\n')) {
    const fence = FENCE_LINE_RE.test(line);
    if (inFence) {
      if (fence) inFence = false;
      if (depth === 0) kept.push(line);
    } else if (depth > 0) {
      if (DETAILS_OPEN_RE.test(line)) depth++;
      else if (DETAILS_CLOSE_RE.test(line)) depth--;
      else if (fence) inFence = true;
    } else if (DETAILS_OPEN_RE.test(line)) {
      depth = 1;
    } else if (!DETAILS_CLOSE_RE.test(line) && !DIVIDER_LINE_RE.test(line)) {
      // A lone closing line and dividers are dropped.
      if (fence) inFence = true;
      kept.push(line);
    }
  }
  return kept
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}
