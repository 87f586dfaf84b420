import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore } from './cardStore';
import { queryBounds } from './spatialIndex';
import { makeCard, makePlacement, resetStores } from './testFixtures';

const store = () => useCardStore.getState();
const sorted = (ids: string[]) => [...ids].sort();
const everything = { minX: -1e9, minY: -1e9, maxX: 1e9, maxY: 1e9 };

beforeEach(() => {
  resetStores();
  store().hydrate(
    ['a', 'b', 'c'].map((id) => makeCard(id)),
    [makePlacement('a', 0, 0, 100, 100), makePlacement('b', 200, 0, 100, 100), makePlacement('c', 0, 200, 100, 100)],
  );
});

describe('queryBounds', () => {
  it.each([
    ['finds every card after hydrate', everything, ['a', 'b', 'c']],
    ['counts a box that only touches the edge', { minX: 100, minY: 100, maxX: 150, maxY: 150 }, ['a']],
    ['answers nothing for an empty area', { minX: 120, minY: 120, maxX: 180, maxY: 180 }, []],
    ['finds overlapping boxes', { minX: 50, minY: 50, maxX: 250, maxY: 60 }, ['a', 'b']],
  ])('%s', (_name, bounds, expected) => {
    expect(sorted(queryBounds(bounds))).toEqual(expected);
  });

  it('follows moves: old boxes no longer answer, new ones do', () => {
    store().batchMove(['a', 'b'], 1000, 1000);
    expect(queryBounds({ minX: 0, minY: 0, maxX: 150, maxY: 150 })).toEqual([]);
    expect(sorted(queryBounds({ minX: 1000, minY: 1000, maxX: 1300, maxY: 1100 }))).toEqual(['a', 'b']);
  });

  it('answers right through repeated drags of many cards, and through a move too big to keep aside', () => {
    const ids = Array.from({ length: 3000 }, (_, i) => `n${i}`);
    store().hydrate(
      ids.map((id) => makeCard(id)),
      ids.map((id, i) => makePlacement(id, i * 10, 0, 5, 5)),
    );
    const first = ids.slice(0, 1500);
    for (let frame = 0; frame < 3; frame++) store().batchMove(first, 0, 100);
    store().batchMove(ids.slice(1500), 0, 1000);
    store().batchMove(first.slice(0, 10), 0, 100);
    const row = (y: number) => sorted(queryBounds({ minX: -1, minY: y, maxX: 1e6, maxY: y + 1 }));
    expect(row(0)).toEqual([]);
    expect(row(300)).toEqual(sorted(first.slice(10)));
    expect(row(400)).toEqual(sorted(first.slice(0, 10)));
    expect(row(1000)).toEqual(sorted(ids.slice(1500)));
    expect(queryBounds(everything)).toHaveLength(3000);
  });

  it('keeps one entry per card when an action notes its id twice', () => {
    store().addCardsWithPlacements([
      { card: makeCard('a'), placement: makePlacement('a', 500, 500, 100, 100) },
      { card: makeCard('a'), placement: makePlacement('a', 1000, 1000, 100, 100) },
    ]);
    expect(sorted(queryBounds(everything))).toEqual(['a', 'b', 'c']);
    expect(queryBounds({ minX: 500, minY: 500, maxX: 550, maxY: 550 })).toEqual([]);
  });

  it('follows resizes, removals and additions', () => {
    store().resizePlacement('c', 500, 100);
    store().removeCard('b');
    store().addCard(makeCard('d'), makePlacement('d', 5000, 5000, 10, 10));
    expect(sorted(queryBounds({ minX: 400, minY: 250, maxX: 450, maxY: 260 }))).toEqual(['c']);
    expect(sorted(queryBounds(everything))).toEqual(['a', 'c', 'd']);
  });

  it('holds one entry per placement after a second hydrate', () => {
    store().hydrate(
      [makeCard('a'), makeCard('z')],
      [makePlacement('a', 0, 0, 10, 10), makePlacement('z', 50, 50, 10, 10)],
    );
    expect(sorted(queryBounds(everything))).toEqual(['a', 'z']);
    expect(queryBounds({ minX: 90, minY: 90, maxX: 95, maxY: 95 })).toEqual([]);
  });

  it('skips placements with non-finite numbers instead of poisoning queries', () => {
    store().addCard(makeCard('bad'), makePlacement('bad', Number.NaN, 0, 100, 100));
    store().addCard(makeCard('inf'), makePlacement('inf', 0, 0, Infinity, 100));
    expect(sorted(queryBounds(everything))).toEqual(['a', 'b', 'c']);
    store().movePlacement('bad', 700, 700);
    expect(queryBounds({ minX: 750, minY: 750, maxX: 760, maxY: 760 })).toEqual(['bad']);
  });

  it('finds the cards placed before the index was loaded', async () => {
    vi.resetModules();
    const fresh = await import('./cardStore');
    fresh.useCardStore.getState().hydrate([makeCard('early')], [makePlacement('early', 0, 0, 10, 10)]);
    fresh.useCardStore.getState().movePlacement('early', 5, 5);
    const index = await import('./spatialIndex');
    expect(index.queryBounds(everything)).toEqual(['early']);
    fresh.useCardStore.getState().movePlacement('early', 100, 100);
    expect(index.queryBounds({ minX: 0, minY: 0, maxX: 20, maxY: 20 })).toEqual([]);
    expect(index.queryBounds(everything)).toEqual(['early']);
  });
});
