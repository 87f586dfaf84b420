// Titles and short labels of cards, and the notes of a card without its details blocks.
import { firstNonBlankLine } from '../../lib';
import { DETAILS_CLOSE_RE, DETAILS_OPEN_RE } from './patterns';

export { previewLabel } from '../../lib';

const FENCE_LINE_RE = /^[ \t]*```/;
const DIVIDER_LINE_RE = /^[ \t]*-{3,}[ \t]*$/;

/** The first non-blank line without heading marks, a bullet and a quote mark; may be empty. */
export function firstLineTitle(md: string): string {
  return firstNonBlankLine(md)
    .replace(/^#+\s*/, '')
    .replace(/^[-*]\s+/, '')
    .replace(/^>\s*/, '');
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
