import { describe, expect, it } from 'vitest';
import { makeCard } from '../store/testFixtures';
import { CardMapFollower } from './cardMapDiff';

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
});
