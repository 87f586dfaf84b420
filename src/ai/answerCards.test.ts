// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { useHistoryStore } from '../history';
import { useCardStore, useLinkStore } from '../store';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { savedAnswerPlacement } from './AiAssistantPanel';
import { expandShortRefs } from './citations';
import { spawnAiCard } from './spawnAiCard';

const ID_A = 'ab12cd34-0000-4000-8000-000000000001';
const ID_B = 'ef56ab78-0000-4000-8000-000000000002';
const TWIN = 'ab12cd99-0000-4000-8000-000000000003';

describe('short ids of cited cards in an answer', () => {
  it.each([
    ['a cited short id', '見 [[ab12cd]] 與 [[ef56ab]]', [ID_A, ID_B], `見 [[${ID_A}]] 與 [[${ID_B}]]`],
    ['a short id not cited', '見 [[ab12cd]]', [ID_B], '見 [[ab12cd]]'],
    ['two cited cards under one short id', '見 [[ab12cd]]', [ID_A, TWIN], '見 [[ab12cd]]'],
    ['a full id', `見 [[${ID_A}]]`, [ID_A], `見 [[${ID_A}]]`],
  ])('%s', (_name, text, cited, shown) => {
    expect(expandShortRefs(text, cited)).toBe(shown);
  });
});

describe('where a saved answer goes', () => {
  const placements = new Map([
    ['A', { x: 0, y: 100, width: 300 }],
    ['B', { x: 500, y: 50, width: 200 }],
  ]);
  it.each([
    ['the third answer on a card', { kind: 'card', cardId: 'A' } as const, 2, { x: 420, y: 180 }],
    ['a selection with one card unplaced', { kind: 'multi', cardIds: ['A', 'B', 'C'] } as const, 0, { x: 820, y: 50 }],
    ['a card without placement', { kind: 'card', cardId: 'C' } as const, 1, { x: 0, y: 40 }],
  ])('%s', (_name, scope, k, at) => {
    expect(savedAnswerPlacement(scope, placements, k)).toEqual(at);
  });
});

describe('an AI card', () => {
  beforeEach(() => {
    resetStores();
    useHistoryStore.getState().clear();
    useCardStore.getState().addCard(makeCard('A'), makePlacement('A'));
  });

  it('links once from each existing source and undoes in one step', () => {
    const id = spawnAiCard({ md: '答', metadata: {}, sourceCardIds: ['A', 'A', 'gone'], placement: { x: 1.5, y: 2 } });
    expect(useCardStore.getState().placements.get(id)).toMatchObject({ x: 1.5, y: 2, width: 480, height: 320 });
    expect([...useLinkStore.getState().links.values()]).toEqual([
      expect.objectContaining({ id: `ai_A_${id}`, fromId: 'A', toId: id, type: 'manual' }),
    ]);
    expect(useHistoryStore.getState().past).toHaveLength(1);
    useHistoryStore.getState().undo();
    expect(useCardStore.getState().cards.has(id)).toBe(false);
    expect(useLinkStore.getState().links.size).toBe(0);
  });
});
