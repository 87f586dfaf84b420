import { previewLines } from '../card';
import { cutUnitsWithEllipsis } from '../lib';

export const RESULT_PREVIEW_LEN = 60;

/** One line of card text for a result row: the text as read, at most 60 units. */
export function previewMd(md: string): string {
  return cutUnitsWithEllipsis(previewLines(md).join(' '), RESULT_PREVIEW_LEN);
}
