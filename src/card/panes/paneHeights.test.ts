import { beforeEach, describe, expect, it } from 'vitest';
import { useCardStore, type CardMetadata } from '../../store';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { useUiStore } from '../../session';
import { applyPaneResize, sourcePaneHeightOf, splitCardHeight, type SplitMeasures } from './paneHeights';
import { getCardScroll, saveCardScroll, sourceScrollKey } from './scrollMemory';

function withCard(metadata: Record<string, unknown>): string {
  useCardStore
    .getState()
    .hydrate([makeCard('c1', '# T', { metadata: metadata as CardMetadata })], [makePlacement('c1')]);
  return 'c1';
}

const open = (titleH: number, notesH: number): SplitMeasures => ({ titleH, notesH, plain: false, collapsedBarH: null });

beforeEach(() => {
  resetStores();
  useUiStore.setState({ sourcePaneH: 360 });
});

describe('splitCardHeight', () => {
  it.each([
    [
      'titled: title + notes + 24, whatever the pane heights',
      { notesPaneH: 50 },
      { ...open(64, 300), plain: true },
      388,
    ],
    ['a short note grows to the 44-px least notes box', {}, open(64, 10), 64 + 44 + 360],
    ['notes grow with their content', {}, open(64, 200), 64 + 224 + 360],
    ['notes without a set height stop at 480', {}, open(64, 1000), 64 + 480 + 360],
    ['a dragged notes height holds whatever the content', { notesPaneH: 200 }, open(64, 1000), 64 + 200 + 360],
    ["the card's own pane height wins over the default", { sourcePaneH: 150 }, open(64, 100), 64 + 124 + 150],
    [
      'a folded source counts its bar only',
      { sourcePaneH: 150 },
      { ...open(64, 100), collapsedBarH: 39 },
      64 + 124 + 39,
    ],
    [
      'damaged pane heights fall back to the defaults',
      { sourcePaneH: 'x', notesPaneH: -5 },
      open(64, 100),
      64 + 124 + 360,
    ],
    [
      'non-finite pane heights fall back too',
      { sourcePaneH: Infinity, notesPaneH: NaN },
      open(64, 100),
      64 + 124 + 360,
    ],
  ])('%s', (_, metadata, measures, expected) => {
    expect(splitCardHeight(withCard(metadata), measures)).toBe(expected);
  });

  it('follows the global default pane height', () => {
    const id = withCard({});
    useUiStore.setState({ sourcePaneH: 500 });
    expect(sourcePaneHeightOf(id)).toBe(500);
    expect(splitCardHeight(id, open(64, 100))).toBe(64 + 124 + 500);
  });
});

describe('applyPaneResize', () => {
  it.each([
    ['sourcePaneH', 300, 50, 350, 50],
    ['sourcePaneH', 300, -500, 80, -220],
    ['sourcePaneH', 300, 9000, 4000, 3700],
    ['notesPaneH', 100, -90, 44, -56],
    ['notesPaneH', 100, 20.4, 120, 20],
  ] as const)('%s from %i by %d stores %i and answers %d', (field, h0, dHeight, stored, applied) => {
    const id = withCard({});
    expect(applyPaneResize(id, { field, h0 }, dHeight)).toBe(applied);
    expect(useCardStore.getState().cards.get(id)!.metadata[field]).toBe(stored);
  });
});

describe('scroll memory', () => {
  it('remembers offsets per card and pane and forgets one scrolled back to the top', () => {
    saveCardScroll('c1', 500);
    saveCardScroll(sourceScrollKey('c1'), 40);
    expect([getCardScroll('c1'), getCardScroll('c1:source'), getCardScroll('other')]).toEqual([500, 40, 0]);
    saveCardScroll('c1', 0);
    expect(getCardScroll('c1')).toBe(0);
  });
});
