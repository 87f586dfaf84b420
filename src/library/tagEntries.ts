// Tags of the whole box: each with its cards, counted from the cards' tag lists and the registry.

import { previewLines } from '../card';
import { cutUnitsWithEllipsis } from '../lib';
import type { Card } from '../store';
import { extractCardTags } from '../tag';

export interface TagEntry {
  readonly tag: string;
  /** In card store order. */
  readonly ids: readonly string[];
}

export const INVALID_TAG_MESSAGE = '標籤名稱只能用中文、英文、數字、_ 和 -';

/** Most cards first, then the locale's name order; registered tags are listed even with no card. */
export function tagEntries(cards: Iterable<Card>, registered: Iterable<string> = []): TagEntry[] {
  const byTag = new Map<string, string[]>();
  for (const tag of registered) byTag.set(tag, []);
  for (const card of cards) {
    for (const tag of extractCardTags(card)) {
      const ids = byTag.get(tag);
      if (ids) {
        if (ids.at(-1) !== card.id) ids.push(card.id);
      } else byTag.set(tag, [card.id]);
    }
  }
  return [...byTag]
    .map(([tag, ids]) => ({ tag, ids }))
    .sort((a, b) => b.ids.length - a.ids.length || a.tag.localeCompare(b.tag));
}

/** The list with each old name replaced, then repeats dropped keeping the first place. */
export function renamedTags(tags: readonly string[], from: string, to: string): string[] {
  return [...new Set(tags.map((t) => (t === from ? to : t)))];
}

/** The first line of the card as read, cut to `limit` units. */
export function previewLine(md: string, limit: number): string {
  return cutUnitsWithEllipsis(previewLines(md)[0] ?? '', limit);
}

/** The typed name of a tag field: trimmed, leading hash signs gone. */
export function typedTagName(text: string, allHashes = false): string {
  const trimmed = text.trim();
  return (allHashes ? trimmed.replace(/^#+/, '') : trimmed.replace(/^#/, '')).trim();
}
