// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { seededRandom, useDialogStore } from '../../lib';
import { useCardStore } from '../../store';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { noticeLine, openTimeMachine, pickTimeMachineCard, useTimeMachineNotice } from './timeMachine';

const NOW = 10_000_000_000_000;
const HOUR = 3_600_000;

/** Places one card per age (hours before NOW), ids c0, c1, …; `libraryOnly` ages get no placement. */
function board(agesH: number[], libraryOnly: number[] = []) {
  const cards = [...agesH, ...libraryOnly].map((h, i) => makeCard(`c${i}`, `# 卡 ${i}`, { updatedAt: NOW - h * HOUR }));
  useCardStore.getState().hydrate(
    cards,
    agesH.map((_, i) => makePlacement(`c${i}`)),
  );
}

function picks(n: number): (string | null)[] {
  const random = seededRandom(7);
  return Array.from({ length: n }, () => pickTimeMachineCard(NOW, random));
}

beforeEach(() => {
  resetStores();
  useTimeMachineNotice.getState().clear();
  useDialogStore.setState({ toasts: [] });
});

describe('pickTimeMachineCard', () => {
  it.each([
    { name: 'one placed card is chosen every time', ages: [5], expected: new Set(['c0']) },
    { name: 'three recent cards: the oldest fifth is the oldest one', ages: [3, 9, 1], expected: new Set(['c1']) },
    {
      name: 'ten recent cards: the two oldest',
      ages: [1, 2, 600, 3, 4, 650, 5, 6, 7, 8],
      expected: new Set(['c2', 'c5']),
    },
    { name: 'ties among the oldest keep the card store order', ages: [5, 9, 9, 2, 9], expected: new Set(['c1']) },
    {
      name: 'ties across the edge of the oldest fifth: the first in card store order',
      ages: [9, 3, 9, 9, 1, 2, 4, 5, 6, 7],
      expected: new Set(['c0', 'c2']),
    },
    { name: 'exactly 720 hours counts as untouched', ages: [719, 720, 1], expected: new Set(['c1']) },
    { name: 'untouched cards only, never the recent ones', ages: [800, 1, 900, 2], expected: new Set(['c0', 'c2']) },
  ])('$name', ({ ages, expected }) => {
    board(ages);
    expect(new Set(picks(12))).toEqual(expected);
  });

  it('alternates between the two oldest of ten recent cards', () => {
    board([1, 2, 600, 3, 4, 650, 5, 6, 7, 8]);
    const seen = picks(8);
    for (let i = 1; i < seen.length; i++) expect(seen[i]).not.toBe(seen[i - 1]);
  });

  it('never chooses a card that lives only in the library', () => {
    board([2], [5000, 6000]);
    expect(new Set(picks(6))).toEqual(new Set(['c0']));
    board([], [5000]);
    expect(pickTimeMachineCard(NOW)).toBeNull();
  });
});

describe('openTimeMachine', () => {
  it.each([
    { hours: 23, days: null, line: '翻到一張比較舊的卡' },
    { hours: 49, days: 2, line: '這張卡 2 天沒動過了' },
  ])('a card changed $hours h ago reads "$line"', ({ hours, days, line }) => {
    board([hours]);
    openTimeMachine({ now: () => NOW, random: () => 0 });
    const notice = useTimeMachineNotice.getState().notice;
    expect(notice).toEqual({ cardId: 'c0', title: '卡 0', days, nonce: NOW });
    expect(noticeLine(notice!.days)).toBe(line);
  });

  it('names an untitled card and toasts on a board without placed cards', () => {
    useCardStore.getState().hydrate([makeCard('x1', '', { updatedAt: NOW })], [makePlacement('x1')]);
    openTimeMachine({ now: () => NOW, random: () => 0 });
    expect(useTimeMachineNotice.getState().notice?.title).toBe('無標題卡片');

    useTimeMachineNotice.getState().clear();
    useCardStore.getState().hydrate([makeCard('x2')], []);
    const toast = vi.fn();
    useDialogStore.subscribe((s) => toast(s.toasts.map((t) => [t.message, t.kind])));
    openTimeMachine({ now: () => NOW, random: () => 0 });
    expect(toast).toHaveBeenLastCalledWith([['白板上還沒有卡片', 'info']]);
    expect(useTimeMachineNotice.getState().notice).toBeNull();
  });
});
