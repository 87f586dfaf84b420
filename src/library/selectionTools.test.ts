import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHistoryStore } from '../history';
import { useCardStore } from '../store';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { pickerItems } from './CardTagPicker';
import { alignTargets, distributeTargets, type LayoutBox } from './layout';
import { selectedBoxes } from './MultiSelectToolbar';
import { applyMoves } from './selectionActions';
import { deltaLabel, fmtWhen } from './versionLabels';

const b = (id: string, x: number, y: number, width = 100, height = 100): LayoutBox => ({ id, x, y, width, height });

describe('align and distribute', () => {
  const boxes = [b('a', 0, 0, 100, 50), b('b', 300, 40, 200, 100)];
  it.each([
    ['left', [0, 0]],
    ['right', [400, 300]],
    ['hcenter', [200, 150]],
  ] as const)('align %s puts x at %j, y stays', (how, xs) => {
    const t = alignTargets(boxes, how);
    expect(t.map((p) => p.x)).toEqual(xs);
    expect(t.map((p) => p.y)).toEqual([0, 40]);
  });

  it.each([
    ['top', [0, 0]],
    ['bottom', [90, 40]],
    ['vmiddle', [45, 20]],
  ] as const)('align %s puts y at %j', (how, ys) => {
    expect(alignTargets(boxes, how).map((p) => p.y)).toEqual(ys);
  });

  it('needs two boxes to align and three to distribute', () => {
    expect(alignTargets([b('a', 5, 5)], 'left')).toEqual([]);
    expect(distributeTargets(boxes, 'x')).toEqual([]);
  });

  it('spreads the middle boxes evenly and leaves the ends', () => {
    expect(distributeTargets([b('a', 0, 0), b('c', 1000, 0), b('b', 300, 7)], 'x')).toEqual([
      { id: 'b', x: 500, y: 7 },
    ]);
  });

  it('does nothing when the boxes overlap along the axis', () => {
    const wide = [b('a', 0, 0, 480), b('b', 100, 0, 480), b('c', 600, 0, 480)];
    expect(distributeTargets(wide, 'x')).toEqual([]);
  });

  it('measures a collapsed card by its bar, as the board draws it', () => {
    useCardStore
      .getState()
      .hydrate(
        [makeCard('a'), makeCard('b')],
        [makePlacement('a', 0, 0, 100, 300), { ...makePlacement('b', 0, 500, 100, 300), collapsed: true }],
      );
    const t = alignTargets(selectedBoxes(['a', 'b']), 'bottom');
    expect(t.find((p) => p.id === 'b')?.y).toBe(542 - 42);
  });
});

describe('applying moves', () => {
  beforeEach(() => {
    resetStores();
    useHistoryStore.getState().clear();
  });

  it('rounds halves up, skips unmoved and unplaced cards, and records one step', () => {
    useCardStore
      .getState()
      .hydrate([makeCard('a'), makeCard('b'), makeCard('c')], [makePlacement('a', 0, 0), makePlacement('b', 10, 10)]);
    applyMoves([
      { id: 'a', x: 2.5, y: -2.5 },
      { id: 'b', x: 10.4, y: 9.6 },
      { id: 'c', x: 1, y: 1 },
    ]);
    expect(useHistoryStore.getState().past).toEqual([
      { kind: 'movePlacements', cards: [{ id: 'a', fromX: 0, fromY: 0, toX: 3, toY: -2 }] },
    ]);
    applyMoves([{ id: 'a', x: 3, y: -2 }]);
    expect(useHistoryStore.getState().past).toHaveLength(1);
  });
});

describe('version labels', () => {
  afterEach(() => vi.useRealTimers());
  const at = (y: number, mo: number, d: number, h: number, mi: number) => new Date(y, mo - 1, d, h, mi).getTime();

  it.each([
    [at(2026, 3, 10, 9, 5), '今天 09:05'],
    [at(2026, 3, 9, 23, 50), '昨天 23:50'],
    [at(2026, 1, 2, 7, 0), '1/2 07:00'],
    [at(2024, 3, 2, 9, 5), '2024/3/2 09:05'],
  ])('%s reads %s', (time, label) => {
    vi.useFakeTimers({ now: at(2026, 3, 10, 12, 0) });
    expect(fmtWhen(time)).toBe(label);
  });

  it.each([
    ['a b\nc', 'abc', '字數跟現在一樣'],
    ['abcd', 'ab', '比現在多 2 字'],
    ['a\u3000b', 'abcde', '比現在少 3 字'],
  ])('%j against %j', (version, current, label) => {
    expect(deltaLabel(version, current)).toBe(label);
  });
});

describe('tag picker items', () => {
  it.each([
    ['', ['a:off', 'Idea:on']],
    ['ide', ['Idea:on', '+ide']],
    ['IDEA', ['Idea:on']],
    ['#new', ['+new']],
    ['  ', ['a:off', 'Idea:on']],
  ])('typing %j lists %j', (text, expected) => {
    const items = pickerItems(['a', 'Idea'], ['Idea'], text).map((i) =>
      i.kind === 'create' ? `+${i.tag}` : `${i.tag}:${i.on ? 'on' : 'off'}`,
    );
    expect(items).toEqual(expected);
  });
});
