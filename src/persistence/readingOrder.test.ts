import { describe, expect, it } from 'vitest';
import { orderByEdges, readingOrder, type OrderBox } from './readingOrder';

const box = (id: string, x: number, y: number, width = 200, height = 100): OrderBox => ({ id, x, y, width, height });

/** Six cards in two columns and three rows, with the given gaps between them. */
function grid(columnGap: number, rowGap: number): OrderBox[] {
  const boxes: OrderBox[] = [];
  for (let row = 0; row < 3; row++) {
    for (let col = 0; col < 2; col++) {
      boxes.push(box(`${'LR'[col]}${row}`, col * (200 + columnGap), row * (100 + rowGap)));
    }
  }
  return boxes.reverse(); // incoming order must not matter
}

describe('readingOrder', () => {
  it.each([
    ['wider column gap: down the left column, then the right', grid(100, 40), ['L0', 'L1', 'L2', 'R0', 'R1', 'R2']],
    ['wider row gap: row by row', grid(40, 100), ['L0', 'R0', 'L1', 'R1', 'L2', 'R2']],
    ['equal gaps cut between rows first', grid(50, 50), ['L0', 'R0', 'L1', 'R1', 'L2', 'R2']],
    ['a band of exactly 24 does not cut', [box('b', 0, 124), box('a', 0, 0)], ['a', 'b']],
    ['a band of 25 cuts', [box('b', 0, 125), box('a', 10, 0)], ['a', 'b']],
    [
      'overlapping boxes fall back to row-major, equal corners in incoming order',
      [box('c', 50, 50), box('a', 0, 0), box('b', 0, 0)],
      ['a', 'b', 'c'],
    ],
    ['nothing gives nothing', [], []],
  ])('%s', (_name, boxes, order) => {
    expect(readingOrder(boxes)).toEqual(order);
  });
});

describe('orderByEdges', () => {
  it('walks links from their roots before the unlinked cards, wherever those lie', () => {
    const boxes = [box('C', 0, 200), box('B', 300, 200), box('A', 600, 200), box('D', 0, 0)];
    const edges = [
      { from: 'A', to: 'B' },
      { from: 'B', to: 'C' },
    ];
    expect(orderByEdges(['A', 'B', 'C', 'D'], edges, boxes)).toEqual(['A', 'B', 'C', 'D']);
  });

  it('enters a cycle at the lowest reading rank and follows its links', () => {
    const boxes = [box('A', 600, 0), box('B', 0, 0), box('C', 300, 0)];
    const edges = [
      { from: 'A', to: 'B' },
      { from: 'B', to: 'C' },
      { from: 'C', to: 'A' },
    ];
    expect(orderByEdges(['A', 'B', 'C'], edges, boxes)).toEqual(['B', 'C', 'A']);
  });

  it('counts a repeated edge once, drops self-loops and foreign ends, and visits targets by reading rank', () => {
    // Counted twice, B→A would give B the better score and start the cycle there.
    const boxes = [box('A', 0, 0), box('B', 300, 0), box('R', 0, 300), box('X', 600, 600), box('Y', 0, 600)];
    const edges = [
      { from: 'A', to: 'B' },
      { from: 'B', to: 'A' },
      { from: 'B', to: 'A' },
      { from: 'A', to: 'A' },
      { from: 'A', to: 'ghost' },
      { from: 'R', to: 'X' },
      { from: 'R', to: 'Y' },
    ];
    expect(orderByEdges(['R', 'X', 'Y', 'A', 'B'], edges, boxes)).toEqual(['R', 'Y', 'X', 'A', 'B']);
  });

  it('follows a chain of 100,000 links without running out of stack', () => {
    const n = 100_000;
    const keys = Array.from({ length: n }, (_, i) => `k${i}`);
    const edges = keys.slice(1).map((key, i) => ({ from: keys[i]!, to: key }));
    const boxes = keys.map((key, i) => box(key, (n - i) * 10, 0, 5, 5));
    const order = orderByEdges(keys, edges, boxes);
    expect(order).toHaveLength(n);
    expect(order.slice(0, 3)).toEqual(['k0', 'k1', 'k2']);
    expect(order.at(-1)).toBe(`k${n - 1}`);
  });
});
