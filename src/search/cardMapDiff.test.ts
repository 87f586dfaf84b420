import { describe, expect, it } from 'vitest';
import { seededRandom } from '../lib';
import { SnapshotMap, type Card } from '../store';
import { makeCard } from '../store/testFixtures';
import { CardMapFollower, type CardMapChange } from './cardMapDiff';

// Order aside; an unchanged map (null) is no change.
const summary = (change: CardMapChange | null) => ({
  changed: (change?.changed ?? []).map(({ card, old }) => [card.id, card.md, old?.md]).sort(),
  removed: (change?.removed ?? []).map((card) => card.id).sort(),
});

describe('CardMapFollower', () => {
  it('reports added, replaced and removed cards, also when one change removes one card and adds another', () => {
    const [a, b, c] = [makeCard('a', 'A'), makeCard('b', 'B'), makeCard('c', 'C')];
    const follower = new CardMapFollower();
    const first = new Map([
      ['a', a],
      ['b', b],
    ]);
    expect(follower.follow(first)?.changed.map((entry) => entry.card.id)).toEqual(['a', 'b']);
    expect(follower.follow(first)).toBeNull();

    const a2 = { ...a, md: 'A2' };
    const swapped = new Map([
      ['a', a2],
      ['c', c],
    ]);
    expect(follower.follow(swapped)).toEqual({
      changed: [
        { card: a2, old: a },
        { card: c, old: undefined },
      ],
      removed: [b],
    });
    expect(follower.follow(new Map(swapped))).toEqual({ changed: [], removed: [] });
    expect(follower.follow(new Map())).toEqual({ changed: [], removed: [a2, c] });
  });

  it('reports from the touched keys exactly what a full comparison finds, over a seeded run of snapshots', () => {
    const rand = seededRandom(7);
    const pick = () => `c${Math.floor(rand() * 12)}`;
    const fast = new CardMapFollower();
    const full = new CardMapFollower();
    let cards = SnapshotMap.ordered<string, Card>();
    for (let step = 0; step < 400; step++) {
      const roll = rand();
      if (roll < 0.3) cards = cards.set(pick(), makeCard(pick(), `md ${step}`));
      else if (roll < 0.45) cards = cards.delete(pick());
      else if (roll < 0.55) cards = cards.set(pick(), cards.get(pick()) ?? makeCard('x', 'x'));
      else if (roll < 0.85) {
        cards = cards.batch((draft) => {
          for (let i = 0; i < 4; i++) {
            const id = pick();
            if (rand() < 0.3) draft.delete(id);
            else draft.set(id, rand() < 0.2 ? (draft.get(id) ?? makeCard(id, 'new')) : makeCard(id, `b ${step} ${i}`));
          }
        });
      } else cards = cards.set(pick(), makeCard(pick(), 'skipped')).delete(pick());
      // Plain copies carry no record of their change, so the second follower compares every entry.
      expect(summary(fast.follow(cards)), `step ${step}`).toEqual(summary(full.follow(new Map(cards))));
    }
  });
});
