import { describe, expect, it } from 'vitest';
import { cardBounds } from './bounds';

describe('cardBounds', () => {
  it('encloses every stored box, collapsed ones with their stored height', () => {
    const boxes = [
      { x: 0, y: 0, width: 480, height: 320, collapsed: true },
      { x: -100, y: 500, width: 100, height: 100 },
    ];
    expect(cardBounds(boxes)).toEqual({ minX: -100, minY: 0, maxX: 480, maxY: 600 });
  });

  it('skips rows with non-finite numbers and gives null when none remains', () => {
    const damaged = [
      { x: NaN, y: 0, width: 10, height: 10 },
      { x: 0, y: Infinity, width: 10, height: 10 },
      { x: 0, y: 0, width: 10, height: -Infinity },
      { x: 1.7e308, y: 0, width: 1e308, height: 10 },
    ];
    expect(cardBounds([])).toBeNull();
    expect(cardBounds(damaged)).toBeNull();
    expect(cardBounds([...damaged, { x: 5, y: 5, width: 10, height: 10 }])).toEqual({
      minX: 5,
      minY: 5,
      maxX: 15,
      maxY: 15,
    });
  });
});
