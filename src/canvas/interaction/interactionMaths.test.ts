import { describe, expect, it } from 'vitest';
import { edgeSpeed } from './edgeAutoPan';
import { gridDropPositions, readDraggedIds } from './libraryDrop';
import { gap, nearestInDirection, nearestToPoint, type Direction, type NavBox } from './navigation';
import { computeSnap, sectionAtPoint } from './snap';
import { wheelIsPan, type WheelInput } from './wheel';
import type { WheelMode } from '../../session';
import { makeSection } from '../../store/testFixtures';

const box = (x: number, y: number, width = 100, height = 100) => ({ x, y, width, height });

describe('computeSnap', () => {
  const neighbour = box(0, 0, 480, 320);
  it.each([
    ['nothing in reach stays put', box(600, 400), [neighbour], 6, { x: 600, y: 400, guides: 0 }],
    ['no neighbours', box(483, 0), [], 6, { x: 483, y: 0, guides: 0 }],
    ['left edge 3 px from a right edge', box(483, 500), [neighbour], 6, { x: 480, y: 500, guides: 1 }],
    ['6 px is still in reach', box(486, 500), [neighbour], 6, { x: 480, y: 500, guides: 1 }],
    ['7 px is not', box(487, 500), [neighbour], 6, { x: 487, y: 500, guides: 0 }],
    ['zoom 0.5: 12 world px reach', box(492, 500), [neighbour], 12, { x: 480, y: 500, guides: 1 }],
    // Left edge 2 right of x=0, centre 2 left of x=54: the left edge, found first, wins.
    ['equal distances: first feature wins', box(2, 500), [neighbour, box(54, 900)], 6, { x: 0, y: 500, guides: 1 }],
    ['same width and aligned: three guides', box(1, 400, 480), [neighbour], 6, { x: 0, y: 400, guides: 3 }],
    ['both axes snap apart', box(483, 318), [neighbour], 6, { x: 480, y: 320, guides: 2 }],
  ])('%s', (_name, dragged, neighbours, threshold, want) => {
    const got = computeSnap(dragged, neighbours, threshold);
    expect({ x: got.x, y: got.y, guides: got.guides.length }).toEqual(want);
  });

  it('draws a guide across both boxes', () => {
    expect(computeSnap(box(483, 500), [box(0, 0, 480, 320)], 6).guides).toEqual([
      { axis: 'vertical', x: 480, minY: 0, maxY: 600 },
    ]);
  });
});

describe('sectionAtPoint', () => {
  const outer = makeSection('outer', 0, 0, 1000, 1000);
  const inner = makeSection('inner', 100, 100, 200, 200);
  const twin = makeSection('twin', 100, 100, 200, 200);
  it.each([
    [150, 150, 'inner'],
    [300, 300, 'inner'],
    [500, 500, 'outer'],
    [1001, 0, null],
  ])('(%s, %s) is in %s', (x, y, want) => {
    expect(sectionAtPoint(x, y, [outer, inner, twin])).toBe(want);
  });
});

describe('edgeSpeed', () => {
  it.each([
    [10, 10.8],
    [0, 14],
    [-50, 14],
    [27, 0.6],
    [28, 0],
    [400, 0],
    [NaN, 0],
  ])('%s px from the edge moves %s px per 16 ms', (distance, speed) => {
    expect(edgeSpeed(distance)).toBeCloseTo(speed, 10);
  });
});

describe('nearestInDirection', () => {
  const origin: NavBox = { id: 'o', ...box(0, 0, 200, 100) };
  const overlapping: NavBox = { id: 'far-aligned', ...box(500, 50, 200, 100) };
  const diagonal: NavBox = { id: 'near-below', ...box(300, 250, 200, 100) };
  it.each([
    // Scores: 300 for the aligned card, 100 + 2 × 150 = 400 for the one below.
    ['right', [origin, overlapping, diagonal], 'far-aligned'],
    ['down', [origin, overlapping, diagonal], 'near-below'],
    ['left', [origin, overlapping, diagonal], null],
    ['up', [origin], null],
  ] as const)('%s', (direction: Direction, boxes, want) => {
    expect(nearestInDirection(origin, boxes, direction)).toBe(want);
  });

  it('counts a collapsed card by its drawn height of 42', () => {
    const collapsedOrigin: NavBox = { id: 'c', ...box(0, 0, 200, 42) };
    const below: NavBox = { id: 'b', ...box(0, 100, 200, 100) };
    const right: NavBox = { id: 'r', ...box(260, 0, 200, 42) };
    // Gap below is 58 (from 42), so it beats the card 60 to the right.
    expect(nearestInDirection(collapsedOrigin, [below, right], 'down')).toBe('b');
  });

  it('measures the gap between intervals, 0 when they touch', () => {
    expect([gap(0, 10, 20, 30), gap(20, 30, 0, 10), gap(0, 10, 10, 20), gap(0, 10, 5, 6)]).toEqual([10, 10, 0, 0]);
  });

  it('picks the box nearest a point, 0 inside it', () => {
    const boxes: NavBox[] = [
      { id: 'a', ...box(0, 0) },
      { id: 'b', ...box(500, 500) },
    ];
    expect(nearestToPoint(50, 50, boxes)).toBe('a');
    expect(nearestToPoint(450, 450, boxes)).toBe('b');
  });
});

describe('wheelIsPan', () => {
  const wheel = (deltaMode: number, deltaX: number, deltaY: number, wheelDeltaY?: number): WheelInput => ({
    deltaMode,
    deltaX,
    deltaY,
    wheelDeltaY,
  });
  it.each([
    ['a mouse notch in pixels', 'auto', false, wheel(0, 0, 100, -120), false],
    ['a small notch with its legacy value', 'auto', false, wheel(0, 0, 4, -120), false],
    ['three lines', 'auto', false, wheel(1, 0, 3), false],
    ['a trackpad scroll sideways', 'auto', false, wheel(0, 3, 1), true],
    ['a trackpad scroll of 12 px', 'auto', false, wheel(0, 0, 12), true],
    ['a fractional trackpad scroll', 'auto', false, wheel(0, 0, 2.5, -3), true],
    ['a big pixel delta without a legacy value', 'auto', false, wheel(0, 0, 50), false],
    ['anything on macOS', 'auto', true, wheel(1, 0, 3), true],
    ['mode pan', 'pan', false, wheel(1, 0, 3), true],
    ['mode zoom', 'zoom', false, wheel(0, 5, 2), false],
  ] as const)('%s in mode %s (mac %s)', (_name, mode: WheelMode, mac, input, pan) => {
    expect(wheelIsPan(input, mode, mac)).toBe(pan);
  });
});

describe('library drops', () => {
  it.each([
    [0, []],
    [-1, []],
    [1, [[-240, -160]]],
    [
      5,
      [
        [-760, -340],
        [-240, -340],
        [280, -340],
        [-760, 20],
        [-240, 20],
      ],
    ],
  ] as const)('%s cards around (0, 0)', (n, corners) => {
    expect(gridDropPositions(n, 0, 0).map((p) => [p.x, p.y])).toEqual(corners);
  });

  it('rounds halves upwards', () => {
    expect(gridDropPositions(1, 0.5, -0.5)).toEqual([{ x: -239, y: -160 }]);
  });

  const data = (entries: Record<string, string>) => ({ getData: (t: string) => entries[t] ?? '' });
  it.each([
    ['a list', { 'application/x-vellora-card-ids': '["a","b",3]', 'application/x-vellora-card-id': 'a' }, ['a', 'b']],
    ['broken JSON', { 'application/x-vellora-card-ids': '["a"', 'application/x-vellora-card-id': 'x' }, ['x']],
    ['not a list', { 'application/x-vellora-card-ids': '{"a":1}', 'application/x-vellora-card-id': 'y' }, ['y']],
    ['nothing', { 'text/plain': 'z' }, []],
  ])('reads %s', (_name, entries, ids) => {
    expect(readDraggedIds(data(entries))).toEqual(ids);
  });
});
