import { beforeEach, describe, expect, it } from 'vitest';
import { useHistoryStore } from '../history';
import { makeCard, resetStores } from '../store/testFixtures';
import { useCardStore } from '../store';
import { useTagStore } from '../tag';
import { libraryCounts, libraryRows, previewBody, rangeIds, type LibraryFilter } from './libraryRows';
import { addTagToCards, renameTagEverywhere } from './tagEdits';
import { previewLine, renamedTags, tagEntries } from './tagEntries';

describe('rangeIds', () => {
  const list = ['a', 'b', 'c', 'd', 'e'];
  it.each([
    ['b', 'd', ['b', 'c', 'd']],
    ['d', 'b', ['b', 'c', 'd']],
    ['c', 'c', ['c']],
    ['gone', 'c', ['c']],
    ['a', 'gone', ['gone']],
  ])('anchor %s, target %s', (anchor, target, expected) => {
    expect(rangeIds(list, anchor, target)).toEqual(expected);
  });
});

describe('previewBody', () => {
  it.each([
    ['# ', '', ''],
    ['', '', ''],
    ['  \n\n ', '', ''],
    ['## Title\n\n- one\n- [x] done\n> quote\n1. first', 'Title', 'one · done · quote · first'],
    ['- [?] open question', 'open question', ''],
    ['Plain **bold** line\n#tag body', 'Plain bold line', '#tag body'],
  ])('%j', (md, title, body) => {
    expect(previewBody(md)).toEqual({ title, body });
  });

  it('cuts the body at 200 units without splitting a surrogate pair', () => {
    const body = previewBody('t\n' + 'x'.repeat(199) + '😀more').body;
    expect(body).toBe('x'.repeat(199));
    expect(previewBody('t\n' + 'y'.repeat(300)).body).toHaveLength(200);
  });
});

describe('library filter and order', () => {
  const cards = [
    makeCard('old-unplaced', 'apple pie', { updatedAt: 1 }),
    makeCard('placed-new', 'APPLE tart', { updatedAt: 9 }),
    makeCard('new-unplaced', '# Q\n\n- [?] why apples', { updatedAt: 5 }),
    makeCard('tie-unplaced', 'banana', { updatedAt: 5 }),
    makeCard('placed-old', 'cherry', { updatedAt: 2 }),
  ];
  const placed = (id: string) => id.startsWith('placed');
  it.each<[LibraryFilter, string, string[]]>([
    ['all', '', ['new-unplaced', 'tie-unplaced', 'old-unplaced', 'placed-new', 'placed-old']],
    ['unplaced', '', ['new-unplaced', 'tie-unplaced', 'old-unplaced']],
    ['placed', '', ['placed-new', 'placed-old']],
    ['questions', '', ['new-unplaced']],
    ['all', 'Apple', ['new-unplaced', 'old-unplaced', 'placed-new']],
    ['all', ' ', ['new-unplaced', 'old-unplaced', 'placed-new']],
    ['placed', 'nothing', []],
  ])('%s with %j', (filter, query, ids) => {
    expect(libraryRows(cards, placed, filter, query).map((r) => r.card.id)).toEqual(ids);
  });

  it('counts ignore the filter and include questions in either group', () => {
    expect(libraryCounts(cards, placed)).toEqual({ all: 5, unplaced: 3, placed: 2, questions: 1 });
    expect(libraryCounts([], placed)).toEqual({ all: 0, unplaced: 0, placed: 0, questions: 0 });
  });
});

describe('tag lists', () => {
  beforeEach(() => {
    resetStores();
    useHistoryStore.getState().clear();
    useTagStore.setState({ registeredTags: new Set() });
  });

  it('counts tags across cards, lists registered tags with none, orders by count then name', () => {
    const cards = [
      makeCard('1', '', { metadata: { tags: ['b', 'a'] } }),
      makeCard('2', '', { metadata: { tags: ['a'] } }),
      makeCard('3', '', { metadata: { tags: 'not a list' as unknown as string[] } }),
      makeCard('4', '', { metadata: { tags: [7, 'c', null] as unknown as string[] } }),
    ];
    expect(tagEntries(cards, ['z', 'a'])).toEqual([
      { tag: 'a', ids: ['1', '2'] },
      { tag: 'b', ids: ['1'] },
      { tag: 'c', ids: ['4'] },
      { tag: 'z', ids: [] },
    ]);
  });

  it.each([
    [
      ['a', 'c', 'b'],
      ['b', 'c'],
    ],
    [
      ['c', 'a'],
      ['c', 'b'],
    ],
    [
      ['b', 'b2'],
      ['b', 'b2'],
    ],
  ])('renaming a to b in %j gives %j', (before, after) => {
    expect(renamedTags(before, 'a', 'b')).toEqual(after);
  });

  it('renames on every card in one undo step, refusing bad names', () => {
    useCardStore
      .getState()
      .hydrate(
        [makeCard('1', '', { metadata: { tags: ['a', 'c', 'b'] } }), makeCard('2', '', { metadata: { tags: ['a'] } })],
        [],
      );
    for (const bad of ['a b', '#b', 'x!', '😀']) renameTagEverywhere('a', bad);
    expect(useCardStore.getState().cards.get('1')?.metadata.tags).toEqual(['a', 'c', 'b']);
    renameTagEverywhere('a', 'b');
    expect(useCardStore.getState().cards.get('1')?.metadata.tags).toEqual(['b', 'c']);
    expect(useCardStore.getState().cards.get('2')?.metadata.tags).toEqual(['b']);
    useHistoryStore.getState().undo();
    expect(useCardStore.getState().cards.get('1')?.metadata.tags).toEqual(['a', 'c', 'b']);
    expect(useCardStore.getState().cards.get('2')?.metadata.tags).toEqual(['a']);
  });

  it('adds a tag only to cards that lack it and registers it', () => {
    useCardStore.getState().hydrate([makeCard('1'), makeCard('2', '', { metadata: { tags: ['idea'] } })], []);
    addTagToCards(['1', '2', 'gone'], 'idea');
    expect(useCardStore.getState().cards.get('1')?.metadata.tags).toEqual(['idea']);
    expect(useTagStore.getState().registeredTags.has('idea')).toBe(true);
    expect(useHistoryStore.getState().past).toHaveLength(1);
  });

  it.each([
    ['## Heading that is long enough to need a cut here at forty', 'Heading that is long enough to need a cu…'],
    ['\n\n  - item', 'item'],
    ['> quoted', 'quoted'],
    ['', ''],
  ])('preview line of %j', (md, line) => {
    expect(previewLine(md, 40)).toBe(line);
  });
});
