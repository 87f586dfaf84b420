import { describe, expect, it } from 'vitest';
import { seededRandom } from '../lib';
import { VectorTable } from './vectorTable';

const rand = seededRandom(3);
const randomVector = (dims: number) => Float32Array.from({ length: dims }, () => rand() - 0.5);
const naiveDot = (a: Float32Array, b: Float32Array) => a.reduce((sum, value, i) => sum + value * b[i]!, 0);

describe('VectorTable', () => {
  it('scores every row as a plain dot product would, through growth, overwrites and deletions', () => {
    // An odd width exercises the tail past the four-wide steps.
    const dims = 7;
    const table = new VectorTable(dims);
    const reference = new Map<string, Float32Array>();
    for (let i = 0; i < 600; i++) {
      const id = `r${Math.floor(rand() * 400)}`;
      if (rand() < 0.15) {
        table.delete([id]);
        reference.delete(id);
      } else {
        const vec = randomVector(dims);
        table.set(id, vec);
        // A Map keeps an overwritten key in its first place, as the table must.
        reference.set(id, vec);
      }
    }
    const query = randomVector(dims);
    const scores = table.scores(query);
    expect([...table.keys()]).toEqual([...reference.keys()]);
    expect(table.size).toBe(reference.size);
    [...reference].forEach(([id, vec], slot) => {
      expect(table.idAt(slot)).toBe(id);
      expect(table.get(id)).toEqual(vec);
      expect(scores[slot]).toBeCloseTo(naiveDot(query, vec), 12);
    });
  });

  it('refuses a vector of another width and hands out copies', () => {
    const table = new VectorTable(4);
    expect(() => table.set('a', new Float32Array(3))).toThrow(RangeError);
    table.set('a', Float32Array.of(1, 2, 3, 4));
    table.get('a')!.fill(0);
    expect([...table.scores(Float32Array.of(1, 0, 0, 0))]).toEqual([1]);
    table.clear();
    expect(table.get('a')).toBeUndefined();
    expect(table.scores(Float32Array.of(1, 0, 0, 0))).toHaveLength(0);
  });
});
