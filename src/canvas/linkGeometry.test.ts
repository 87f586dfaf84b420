import { describe, expect, it } from 'vitest';
import { makePlacement, makeSection } from '../store/testFixtures';
import { bezierD, linkCurve, resolveNodeBox } from './linkGeometry';

const box = (x: number, y: number, width = 100, height = 100) => ({ x, y, width, height });

describe('linkCurve', () => {
  it.each([
    [
      'side by side: right middle to left middle, offsets of half the gap',
      box(0, 0),
      box(300, 0),
      'M 100,50 C 200,50 200,50 300,50',
    ],
    ['30 px apart: offsets of at least 40', box(0, 0), box(130, 0), 'M 100,50 C 140,50 90,50 130,50'],
    [
      'exactly below: bottom middle to top middle, vertical offsets',
      box(0, 0),
      box(0, 300),
      'M 50,100 C 50,200 50,200 50,300',
    ],
    ['leftwards', box(300, 0), box(0, 0), 'M 300,50 C 200,50 200,50 100,50'],
  ])('%s', (_, from, to, d) => {
    expect(bezierD(linkCurve(from, to))).toBe(d);
  });

  it('attaches to a collapsed card at its 42-px box and to a section at its frame', () => {
    const placements = new Map([['c', { ...makePlacement('c', 0, 0, 480, 320), collapsed: true }]]);
    const sections = new Map([['s', makeSection('s', 1000, 0, 400, 300)]]);
    expect(resolveNodeBox('c', 'card', placements, sections)).toEqual(box(0, 0, 480, 42));
    const curve = linkCurve(
      resolveNodeBox('c', 'card', placements, sections)!,
      resolveNodeBox('s', 'section', placements, sections)!,
    );
    expect([curve.x1, curve.y1, curve.x2, curve.y2]).toEqual([480, 21, 1000, 150]);
    expect(resolveNodeBox('gone', 'card', placements, sections)).toBeNull();
  });
});
