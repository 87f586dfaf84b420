// Selected cards as one plain-text document on the clipboard, for pasting into a word processor:
// the combined export's order and layout, without the cards' source blocks.
import {
  buildCombinedUnits,
  NOTHING_SELECTED,
  orderCardIdsAsChapters,
  reasonOf,
  type CountResult,
} from '../persistence';
import { stripSourceSections } from './markdown/titles';

export async function copyCombinedCards(ids: readonly string[]): Promise<CountResult> {
  try {
    if (ids.length === 0) return { ok: false, count: 0, reason: NOTHING_SELECTED };
    await navigator.clipboard.writeText(buildCombinedUnits(orderCardIdsAsChapters(ids), 'txt', stripSourceSections));
    return { ok: true, count: ids.length };
  } catch (error) {
    return { ok: false, count: 0, reason: reasonOf(error) };
  }
}
