import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore, type CardState } from './cardStore';
import { consumePlacementDelta } from './placementDelta';
import { makeCard, makePlacement, resetStores } from './testFixtures';
import { countPublications } from '../session/testFixtures';

const store = () => useCardStore.getState();

beforeEach(() => {
  resetStores();
  store().hydrate(
    [makeCard('a', 'A'), makeCard('b', 'B'), makeCard('lib', 'library only')],
    [makePlacement('a', 0, 0), { ...makePlacement('b', 600, 0), collapsed: true }],
  );
  consumePlacementDelta();
});

describe('card store no-op actions publish nothing', () => {
  const cases: [string, (s: CardState) => void][] = [
    ['addManyCards with an empty list', (s) => s.addManyCards([])],
    ['addPlacement for a card that already has one', (s) => s.addPlacement('a', 9, 9)],
    ['addPlacement for an unknown card', (s) => s.addPlacement('ghost', 9, 9)],
    ['updateMd of an unknown card', (s) => s.updateMd('ghost', 'x')],
    ['movePlacement without a placement', (s) => s.movePlacement('lib', 1, 1)],
    ['movePlacement to the same spot', (s) => s.movePlacement('a', 0, 0)],
    ['resizePlacement without a placement', (s) => s.resizePlacement('lib', 1, 1)],
    ['setPlacementBox without a placement', (s) => s.setPlacementBox('ghost', 1, 1, 1, 1)],
    ['batchMove of unplaced cards', (s) => s.batchMove(['lib', 'ghost'], 5, 5)],
    ['moveManyTo of unplaced cards', (s) => s.moveManyTo([{ id: 'lib', x: 1, y: 1 }])],
    ['setCollapsed false on a placement without the field', (s) => s.setCollapsed('a', false)],
    ['setCollapsed true on a collapsed placement', (s) => s.setCollapsed('b', true)],
    ['setCollapsed without a placement', (s) => s.setCollapsed('lib', true)],
    ['setMetadata of an unknown card', (s) => s.setMetadata('ghost', { color: 'red' })],
    ['setMetadataMany naming no existing card', (s) => s.setMetadataMany([{ id: 'ghost', partial: { color: 'x' } }])],
    ['removeCard of an unknown card', (s) => s.removeCard('ghost')],
    ['removeCards with an empty list', (s) => s.removeCards([])],
    ['addCardsWithPlacements with an empty list', (s) => s.addCardsWithPlacements([])],
  ];

  it.each(cases)('%s', (_name, act) => {
    const before = store();
    expect(countPublications(useCardStore, () => act(store()))).toBe(0);
    expect(store()).toBe(before);
  });
});

describe('card store changes', () => {
  // Which map each action may replace: the other one must keep its identity.
  const cases: [string, (s: CardState) => void, { cards: boolean; placements: boolean }][] = [
    ['addCard', (s) => s.addCard(makeCard('c'), makePlacement('c')), { cards: true, placements: true }],
    ['addCardOnly', (s) => s.addCardOnly(makeCard('c')), { cards: true, placements: false }],
    ['addManyCards', (s) => s.addManyCards([makeCard('c'), makeCard('d')]), { cards: true, placements: false }],
    ['addPlacement', (s) => s.addPlacement('lib', 5, 6), { cards: false, placements: true }],
    ['updateMd', (s) => s.updateMd('a', 'new'), { cards: true, placements: false }],
    ['movePlacement', (s) => s.movePlacement('a', 3, 4), { cards: false, placements: true }],
    ['resizePlacement', (s) => s.resizePlacement('a', 100, 50), { cards: false, placements: true }],
    ['setPlacementBox', (s) => s.setPlacementBox('a', 1, 2, 3, 4), { cards: false, placements: true }],
    ['batchMove', (s) => s.batchMove(['a', 'lib'], 10, 20), { cards: false, placements: true }],
    ['moveManyTo', (s) => s.moveManyTo([{ id: 'b', x: 7, y: 8 }]), { cards: false, placements: true }],
    ['setCollapsed', (s) => s.setCollapsed('a', true), { cards: false, placements: true }],
    ['setMetadata', (s) => s.setMetadata('a', { color: 'red' }), { cards: true, placements: false }],
    [
      'setMetadataMany',
      (s) => s.setMetadataMany([{ id: 'a', partial: { color: 'x' } }]),
      { cards: true, placements: false },
    ],
    ['removeCard', (s) => s.removeCard('a'), { cards: true, placements: true }],
    ['removeCards', (s) => s.removeCards(['a', 'lib']), { cards: true, placements: true }],
    [
      'addCardsWithPlacements',
      (s) => s.addCardsWithPlacements([{ card: makeCard('c'), placement: makePlacement('c') }]),
      { cards: true, placements: true },
    ],
  ];

  it.each(cases)('%s publishes once and keeps untouched maps and records', (_name, act, replaced) => {
    const before = store();
    expect(countPublications(useCardStore, () => act(store()))).toBe(1);
    const after = store();
    expect(after.cards !== before.cards).toBe(replaced.cards);
    expect(after.placements !== before.placements).toBe(replaced.placements);
  });

  it('keeps untouched records by identity in a replaced map', () => {
    const before = store();
    store().batchMove(['a'], 1, 1);
    store().setMetadata('a', { color: 'red' });
    expect(store().placements.get('b')).toBe(before.placements.get('b'));
    expect(store().cards.get('b')).toBe(before.cards.get('b'));
    expect(before.placements.get('a')).toEqual(makePlacement('a', 0, 0));
  });

  it('publishes synchronously with the new and the previous snapshot', () => {
    const before = store();
    const seen: [CardState, CardState][] = [];
    const stop = useCardStore.subscribe((next, prev) => seen.push([next, prev]));
    store().movePlacement('a', 1, 1);
    stop();
    expect(seen).toEqual([[store(), before]]);
  });

  it('hydrate keeps only placements of loaded cards', () => {
    store().hydrate([makeCard('x')], [makePlacement('x'), makePlacement('orphan')]);
    expect([...store().placements.keys()]).toEqual(['x']);
  });

  it('updateMd with the same text still publishes a new updatedAt', () => {
    vi.useFakeTimers({ now: 5000 });
    store().updateMd('a', 'A');
    vi.useRealTimers();
    expect(store().cards.get('a')).toMatchObject({ md: 'A', updatedAt: 5000 });
  });

  it('setMetadataMany merges partials with one common updatedAt', () => {
    store().setMetadata('a', { tags: ['t'], color: 'red' });
    vi.useFakeTimers({ now: 7000 });
    store().setMetadataMany([
      { id: 'a', partial: { color: null } },
      { id: 'ghost', partial: { color: 'x' } },
      { id: 'b', partial: { manualHeight: true } },
    ]);
    vi.useRealTimers();
    expect(store().cards.get('a')).toMatchObject({ metadata: { tags: ['t'], color: null }, updatedAt: 7000 });
    expect(store().cards.get('b')).toMatchObject({ metadata: { manualHeight: true }, updatedAt: 7000 });
  });

  it('removing a card removes its placement in the same action', () => {
    store().removeCards(['a', 'b']);
    expect([...store().cards.keys()]).toEqual(['lib']);
    expect(store().placements.size).toBe(0);
  });

  it('batchMove moves a card listed twice once', () => {
    store().batchMove(['a', 'a'], 10, 20);
    expect(store().placements.get('a')).toMatchObject({ x: 10, y: 20 });
  });

  it('addPlacement uses the default size', () => {
    store().addPlacement('lib', 1, 2);
    expect(store().placements.get('lib')).toEqual({ cardId: 'lib', x: 1, y: 2, width: 480, height: 320 });
  });
});

describe('placement delta', () => {
  it('collects the ids each placement action touched until consumed; hydrate and card-only actions note nothing', () => {
    store().movePlacement('a', 5, 5);
    store().updateMd('a', 'text');
    store().batchMove(['a', 'lib', 'b'], 1, 1);
    store().addPlacement('lib', 0, 0);
    expect(consumePlacementDelta()).toEqual(['a', 'a', 'b', 'lib']);
    expect(consumePlacementDelta()).toBeNull();
    store().hydrate([makeCard('a')], [makePlacement('a')]);
    expect(consumePlacementDelta()).toBeNull();
  });
});
