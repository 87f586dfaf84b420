// The short name of a card in messages and chips: low enough for the storage code to name a card too.
import { cutUnitsWithEllipsis } from './text';

const UNKNOWN_CARD_LABEL = '未知卡片';
const BLANK_CARD_LABEL = '空白卡片';
/** Longest preview label, in UTF-16 code units, before the ellipsis. */
const MAX_LEN = 20;

export function firstNonBlankLine(md: string): string {
  return (
    md
      .split('\n')
      .find((line) => line.trim() !== '')
      ?.trim() ?? ''
  );
}

/** The label of a referenced card; `null` or `undefined` when there is no such card. */
export function previewLabel(md: string | null | undefined): string {
  if (md == null) return UNKNOWN_CARD_LABEL;
  const line = firstNonBlankLine(md).replace(/^#+\s*/, '');
  return line ? cutUnitsWithEllipsis(line, MAX_LEN) : BLANK_CARD_LABEL;
}
