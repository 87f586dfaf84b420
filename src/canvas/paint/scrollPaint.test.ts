import { describe, expect, it } from 'vitest';
import { mergeRegions, scrollBetween, type PaintedFrame } from './scrollPaint';

const box = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });

describe('mergeRegions', () => {
  it.each([
    [
      'a column of overlapping boxes',
      [box(10, 40, 30, 24), box(10, 0, 30, 24), box(10, 20, 30, 24)],
      [box(10, 0, 30, 64)],
    ],
    [
      'a row of overlapping boxes',
      [box(60, 5, 24, 20), box(0, 5, 24, 20), box(20, 5, 24, 20), box(40, 5, 24, 20)],
      [box(0, 5, 84, 20)],
    ],
    ['a box inside another', [box(0, 0, 50, 50), box(10, 10, 5, 5)], [box(0, 0, 50, 50)]],
    ['boxes apart', [box(0, 0, 10, 10), box(30, 0, 10, 10)], [box(0, 0, 10, 10), box(30, 0, 10, 10)]],
    // a column and a row meeting in a corner: their joint box would cover far more than the two
    [
      'an L of a column and a row',
      [box(100, 0, 20, 20), box(100, 16, 20, 20), box(0, 32, 20, 20), box(16, 32, 20, 20)],
      [box(100, 0, 20, 36), box(0, 32, 36, 20)],
    ],
  ])('%s', (_name, regions, merged) => {
    expect(mergeRegions(regions)).toEqual(merged);
  });
});

describe('scrollBetween', () => {
  const frame = (x: number, y: number, dpr = 1): PaintedFrame => ({
    x,
    y,
    zoom: 0.1,
    dpr,
    w: 1280,
    h: 800,
    movable: true,
    ids: [],
  });

  it.each([
    ['right', 3, 0, 1, [box(0, 0, 3, 800), box(1276, 0, 4, 800)]],
    ['left', -5, 0, 1, [box(1275, 0, 5, 800), box(0, 0, 4, 800)]],
    ['down', 0, 2, 1, [box(0, 0, 1280, 2), box(0, 796, 1280, 4)]],
    ['up at pixel ratio 2', 0, -1.5, 2, [box(0, 798.5, 1280, 1.5), box(0, 0, 1280, 4)]],
  ])('a move %s paints the uncovered strip and a band along the edge it leaves', (_name, dx, dy, dpr, strips) => {
    expect(scrollBetween(frame(0, 0, dpr), frame(dx, dy, dpr))?.strips).toEqual(strips);
  });

  it.each([
    ['three quarters of the width', 960, 0, box(960, 0, 320, 800)],
    ['most of the height', 0, -700, box(0, 0, 1280, 100)],
    ['the whole width', 1280, 0, null],
    ['past the height', 0, 900, null],
  ])('a long move of %s moves what stays in view, and one past the surface paints it whole', (_n, dx, dy, kept) => {
    expect(scrollBetween(frame(0, 0), frame(dx, dy))?.kept ?? null).toEqual(kept);
  });
});
