import { describe, expect, it, vi } from 'vitest';
import { SnapshotMap } from './snapshotMap';

describe('SnapshotMap', () => {
  it('behaves as a read-only Map in insertion order, a changed entry keeping its place', () => {
    const m = SnapshotMap.ordered([
      ['b', 1],
      ['a', 2],
    ])
      .set('c', 3)
      .set('b', 9)
      .delete('a')
      .set('a', 4);
    expect([...m]).toEqual([
      ['b', 9],
      ['c', 3],
      ['a', 4],
    ]);
    expect([...m.keys()]).toEqual(['b', 'c', 'a']);
    expect([...m.values()]).toEqual([9, 3, 4]);
    expect(new Map(m)).toEqual(
      new Map([
        ['b', 9],
        ['c', 3],
        ['a', 4],
      ]),
    );
    expect(m.size).toBe(3);
    expect(m.get('a')).toBe(4);
    expect(m.has('zz')).toBe(false);
    expect(Object.prototype.toString.call(m)).toBe('[object SnapshotMap]');
  });

  it('answers get and has as its entries say after each kind of change, and so does a draft while it changes', () => {
    type Step = ['set', string, number] | ['delete', string];
    const cases: Step[][] = [
      [['set', 'a', 5]],
      [['delete', 'a']],
      [['set', 'z', 7]],
      [
        ['delete', 'a'],
        ['set', 'a', 8],
      ],
      [
        ['set', 'b', 3],
        ['delete', 'b'],
      ],
      [['delete', 'missing']],
    ];
    const start = SnapshotMap.unordered([
      ['a', 1],
      ['b', 2],
    ]);
    for (const steps of cases) {
      const model = new Map(start);
      const next = start.batch((draft) => {
        for (const step of steps) {
          if (step[0] === 'set') {
            draft.set(step[1], step[2]);
            model.set(step[1], step[2]);
          } else {
            draft.delete(step[1]);
            model.delete(step[1]);
          }
          for (const key of ['a', 'b', 'z', 'missing'])
            expect([draft.get(key), draft.has(key)]).toEqual([model.get(key), model.has(key)]);
        }
      });
      const oneByOne = steps.reduce(
        (m, step) => (step[0] === 'set' ? m.set(step[1], step[2]) : m.delete(step[1])),
        start,
      );
      for (const snapshot of [next, oneByOne, next.set('b', 2).set('b', 6).delete('b')]) {
        const expected =
          snapshot === next || snapshot === oneByOne ? model : new Map([...model].filter(([k]) => k !== 'b'));
        for (const key of ['a', 'b', 'z', 'missing'])
          expect([snapshot.get(key), snapshot.has(key)]).toEqual([expected.get(key), expected.has(key)]);
        expect(new Map(snapshot)).toEqual(expected);
      }
    }
  });

  it('leaves the older snapshot as it was', () => {
    const before = SnapshotMap.ordered([['a', 1]]);
    const after = before.set('a', 2).set('b', 3);
    expect([...before]).toEqual([['a', 1]]);
    expect([...after]).toEqual([
      ['a', 2],
      ['b', 3],
    ]);
  });

  it('hands back the same snapshot for changes that change nothing', () => {
    const value = { x: 1 };
    const m = SnapshotMap.unordered([['a', value]]);
    expect(m.set('a', value)).toBe(m);
    expect(m.delete('missing')).toBe(m);
    expect(m.batch((d) => d.set('a', value))).toBe(m);
    expect(m.batch(() => {})).toBe(m);
    expect(m.batch((d) => d.delete('a'))).not.toBe(m);
  });

  it('calls forEach for every entry whatever the callback returns', () => {
    const seen = vi.fn(() => false);
    SnapshotMap.ordered([
      ['a', 1],
      ['b', 2],
    ]).forEach(seen);
    expect(seen.mock.calls.map((c: unknown[]) => c.slice(0, 2))).toEqual([
      [1, 'a'],
      [2, 'b'],
    ]);
  });
});

describe('SnapshotMap.changedKeysSince', () => {
  it('names the keys a one-step change touched, and nothing for other snapshots', () => {
    const base = SnapshotMap.ordered([
      ['a', 1],
      ['b', 2],
    ]);
    expect(base.changedKeysSince(base)).toEqual([]);
    expect(base.set('a', 5).changedKeysSince(base)).toEqual(['a']);
    expect(base.delete('b').changedKeysSince(base)).toEqual(['b']);
    const batched = base.batch((d) => {
      d.set('c', 3);
      d.delete('a');
    });
    expect(batched.changedKeysSince(base)).toEqual(['c', 'a']);
    // Two steps, a sibling, an unrelated map: the caller must compare entries itself.
    expect(base.set('a', 5).set('b', 6).changedKeysSince(base)).toBeNull();
    expect(base.set('a', 5).changedKeysSince(base.set('a', 7))).toBeNull();
    expect(base.set('a', 5).changedKeysSince(new Map(base))).toBeNull();
  });
});
