import { describe, expect, it } from 'vitest';
import { applyResize, dotOpacity } from '../canvas';
import { hexWithAlpha } from './sectionColour';
import { headerScale, labelMaxWidth } from './SectionHeader';

const LIMITS = { minW: 120, minH: 80, maxW: 200_000, maxH: 200_000 };

describe('section frames', () => {
  it.each([
    // zoom, width, header scale, largest label width
    [0.25, 400, 4, 120],
    [0.5, 600, 2, 266],
    [1, 400, 1, 366],
    [2, 400, 1, 366],
  ])('at zoom %s a %s-wide section has header scale %s and labels up to %s px', (zoom, width, scale, max) => {
    expect(headerScale(zoom)).toBe(scale);
    expect(labelMaxWidth(width, zoom)).toBe(max);
  });

  it.each([
    ['#8b5a71', 0.08, 'rgba(139, 90, 113, 0.08)'],
    ['#3AA6FF', 0.3, 'rgba(58, 166, 255, 0.3)'],
    ['red', 0.3, 'red'],
    ['#abc', 0.3, '#abc'],
  ])('%s at opacity %s is %s', (colour, alpha, css) => {
    expect(hexWithAlpha(colour, alpha)).toBe(css);
  });

  it.each([
    ['w', 400, 0, { x: 300, y: 0, width: 120, height: 300 }],
    ['e', 100, 0, { x: 0, y: 0, width: 520, height: 300 }],
    ['nw', 50, 260, { x: 50, y: 220, width: 370, height: 80 }],
    ['se', -1000, -1000, { x: 0, y: 0, width: 120, height: 80 }],
  ] as const)('resizing from %s by (%s, %s) keeps the opposite edges', (direction, dx, dy, box) => {
    expect(applyResize({ x: 0, y: 0, width: 420, height: 300 }, direction, dx, dy, LIMITS)).toEqual(box);
  });
});

describe('dot grid', () => {
  it.each([
    [0.4, 0],
    [0.525, 0.5],
    [0.65, 1],
    [2, 1],
  ])('at base zoom %s the dots have opacity %s', (zoom, alpha) => {
    expect(dotOpacity(zoom)).toBeCloseTo(alpha);
  });
});
