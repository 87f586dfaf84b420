// Whole-line patterns of the dialect. "Whitespace" in them is spaces and tabs only, so a line that
// ends in a carriage return is not a details or table line.

/** A line holding only an opening details tag; group 1 is the attribute text. */
export const DETAILS_OPEN_RE = /^[ \t]*<details\b([^>]*)>[ \t]*$/i;

/** A line holding only a closing details tag. */
export const DETAILS_CLOSE_RE = /^[ \t]*<\/details>[ \t]*$/i;

/** A line holding only a summary element; group 1 is its text, up to the last closing tag. */
export const SUMMARY_LINE_RE = /^[ \t]*<summary>(.*)<\/summary>[ \t]*$/i;

/** The alignment row under a table's header line. */
export const TABLE_ALIGN_RE = /^\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)+\|?[ \t]*$/;

const OPEN_WORD_RE = /\bopen\b/i;
const SOURCE_ATTR_RE = /data-tavik[ \t]*=[ \t]*["']?source/i;

export const SOURCE_SUMMARY = '原文';

/** Stand in front of the content of a details block that was nested in another. */
export const NESTED_TOGGLE_NOTICE = '（toggle 不支援巢狀,內容已展平）';
export const NESTED_SOURCE_NOTICE = '（原文區不支援巢狀,內容已展平）';

export function detailsIsOpen(attrs: string): boolean {
  return OPEN_WORD_RE.test(attrs);
}

/** The one test for the card's source block. */
export function detailsIsSource(attrs: string, summary: string): boolean {
  return SOURCE_ATTR_RE.test(attrs) || summary.trim() === SOURCE_SUMMARY;
}

/** The language of an opening fence line, or null when the line is no opening fence. */
export function openingFenceLang(line: string): string | null {
  const trimmed = line.trim();
  if (!trimmed.startsWith('```')) return null;
  const rest = trimmed.slice(3);
  return rest.includes('`') ? null : rest.trim();
}

export function isClosingFence(line: string): boolean {
  return line.trim() === '```';
}

export function isTableLine(line: string): boolean {
  return line.trimStart().startsWith('|');
}

export function isBlank(line: string): boolean {
  return line.trim() === '';
}
