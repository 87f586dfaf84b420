// The card library's list: which cards a filter and search keep, in which order, and what a tile shows.

import { isQuestionSet, previewLines } from '../card';
import { itemAt, cutUnits } from '../lib';
import type { Card } from '../store';

export type LibraryFilter = 'all' | 'unplaced' | 'placed' | 'questions';

/** The card record itself, so filtering a keystroke needs no look-up in the store's map. */
export interface LibraryRow {
  readonly card: Card;
  readonly inBoard: boolean;
}

export interface LibraryCounts {
  readonly all: number;
  readonly unplaced: number;
  readonly placed: number;
  readonly questions: number;
}

export const TILE_BATCH = 200;
export const PREVIEW_LEN = 200;

// Lower-casing every card's text on each keystroke is the search's main cost; a card record is
// replaced on every change, so the record itself keys its lower-cased text.
const lowered = new WeakMap<Card, string>();
function lowerText(card: Card): string {
  let text = lowered.get(card);
  if (text === undefined) {
    text = card.md.toLowerCase();
    lowered.set(card, text);
  }
  return text;
}

// The rows' lower-cased texts in row order, built on the first search of a list, so each keystroke
// after it reads a plain array instead of looking up every card.
const loweredRows = new WeakMap<readonly LibraryRow[], readonly string[]>();
function lowerTexts(rows: readonly LibraryRow[]): readonly string[] {
  let texts = loweredRows.get(rows);
  if (texts === undefined) {
    texts = rows.map((row) => lowerText(row.card));
    loweredRows.set(rows, texts);
  }
  return texts;
}

function keeps(filter: LibraryFilter, card: Card, inBoard: boolean): boolean {
  switch (filter) {
    case 'unplaced':
      return !inBoard;
    case 'placed':
      return inBoard;
    case 'questions':
      return isQuestionSet(card.md);
    default:
      return true;
  }
}

/** Every card as a row: unplaced first, then placed; newest first within each; the store order breaks ties. */
export function orderedRows(cards: Iterable<Card>, placed: (id: string) => boolean): LibraryRow[] {
  const rows: LibraryRow[] = [];
  for (const card of cards) rows.push({ card, inBoard: placed(card.id) });
  // Array sort is stable, so equal times keep the store order.
  return rows.sort((a, b) => Number(a.inBoard) - Number(b.inBoard) || b.card.updatedAt - a.card.updatedAt);
}

/** The ordered rows that the filter and the search keep; the order is kept, so typing sorts nothing. */
export function filterRows(rows: readonly LibraryRow[], filter: LibraryFilter, query: string): readonly LibraryRow[] {
  const needle = query.toLowerCase();
  if (filter === 'all' && needle === '') return rows;
  if (needle === '') return rows.filter((row) => keeps(filter, row.card, row.inBoard));
  const texts = lowerTexts(rows);
  return rows.filter((row, i) => itemAt(texts, i).includes(needle) && keeps(filter, row.card, row.inBoard));
}

export function libraryRows(
  cards: Iterable<Card>,
  placed: (id: string) => boolean,
  filter: LibraryFilter,
  query: string,
): readonly LibraryRow[] {
  return filterRows(orderedRows(cards, placed), filter, query);
}

export function libraryCounts(cards: Iterable<Card>, placed: (id: string) => boolean): LibraryCounts {
  let all = 0;
  let onBoard = 0;
  let questions = 0;
  for (const card of cards) {
    all++;
    if (placed(card.id)) onBoard++;
    if (isQuestionSet(card.md)) questions++;
  }
  return { all, unplaced: all - onBoard, placed: onBoard, questions };
}

/** The ids from the anchor to the target, both included, in list order; only the target when either is missing. */
export function rangeIds(list: readonly string[], anchorId: string, targetId: string): string[] {
  const a = list.indexOf(anchorId);
  const b = list.indexOf(targetId);
  if (a === -1 || b === -1) return [targetId];
  return list.slice(Math.min(a, b), Math.max(a, b) + 1);
}

/** A tile's title (the first line as read) and the lines after it, cut to the preview length. */
export function previewBody(md: string): { title: string; body: string } {
  const [first, ...rest] = previewLines(md);
  if (first === undefined) return { title: '', body: '' };
  return { title: first, body: cutUnits(rest.join(' · '), PREVIEW_LEN) };
}
