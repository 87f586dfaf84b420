import { describe, expect, it } from 'vitest';
import { seededRandom } from './seededRandom';
import { BestOf } from './bestOf';

describe('BestOf', () => {
  it('keeps what a stable sort by score, best first, puts at the front', () => {
    const random = seededRandom(7);
    // Few distinct scores, so ties are common.
    const scored = Array.from({ length: 300 }, (_, i) => ({ i, score: Math.floor(random() * 12) / 4 }));
    const sorted = [...scored].sort((a, b) => b.score - a.score).map(({ i }) => i);
    for (const limit of [0, 1, 5, 40, 400]) {
      const best = new BestOf<number>(limit);
      for (const { i, score } of scored) best.offer(score, i);
      expect(best.items(), `limit ${limit}`).toEqual(sorted.slice(0, limit));
    }
  });
});
