import { beforeEach, describe, expect, it } from 'vitest';
import { useCardStore } from './cardStore';
import { bboxOfPlacements, cardsInSection } from './sectionGeometry';
import { useSectionStore, type SectionState } from './sectionStore';
import { makeCard, makePlacement, makeSection, resetStores } from './testFixtures';
import { countPublications } from '../session/testFixtures';

const store = () => useSectionStore.getState();

beforeEach(() => {
  resetStores();
  store().hydrate([makeSection('s', 0, 0, 400, 300)]);
});

describe('section store', () => {
  const noOps: [string, (s: SectionState) => void][] = [
    ['updateSection of an unknown id', (s) => s.updateSection('x', { label: 'L' })],
    ['updateSection with the same values', (s) => s.updateSection('s', { label: '群組' })],
    ['removeSection of an unknown id', (s) => s.removeSection('x')],
    ['shiftSection of an unknown id', (s) => s.shiftSection('x', 1, 1)],
    ['resizeSection of an unknown id', (s) => s.resizeSection('x', 1, 1, 1, 1)],
    ['beginMoveSection', (s) => s.beginMoveSection('s')],
  ];

  it.each(noOps)('%s publishes nothing', (_name, act) => {
    expect(countPublications(useSectionStore, () => act(store()))).toBe(0);
  });

  it.each([
    [
      'updateSection',
      (s: SectionState) => s.updateSection('s', { label: '想法', color: '#3aa6ff' }),
      { label: '想法', color: '#3aa6ff' },
    ],
    ['shiftSection', (s: SectionState) => s.shiftSection('s', 10, -5), { x: 10, y: -5 }],
    ['resizeSection', (s: SectionState) => s.resizeSection('s', 1, 2, 3, 4), { x: 1, y: 2, width: 3, height: 4 }],
  ])('%s replaces the section record', (_name, act, expected) => {
    const before = store().sections.get('s');
    act(store());
    expect(store().sections.get('s')).not.toBe(before);
    expect(store().sections.get('s')).toMatchObject(expected);
  });

  it('beginMoveSection lists the cards inside now, or none for an unknown section', () => {
    useCardStore
      .getState()
      .hydrate(
        [makeCard('in'), makeCard('out')],
        [makePlacement('in', 0, 0, 100, 100), makePlacement('out', 1000, 0, 100, 100)],
      );
    expect(store().beginMoveSection('s')).toEqual(['in']);
    expect(store().beginMoveSection('nope')).toEqual([]);
  });
});

describe('section geometry', () => {
  const section = makeSection('s', 0, 0, 400, 300);
  it.each([
    ['centre inside', 100, 100, true],
    ['centre exactly on the left edge', -50, 0, true],
    ['centre exactly on the bottom-right corner', 350, 250, true],
    ['centre just outside', 351, 0, false],
  ])('%s', (_name, x, y, inside) => {
    const placements = new Map([['c', makePlacement('c', x, y, 100, 100)]]);
    expect(cardsInSection(section, placements)).toEqual(inside ? ['c'] : []);
  });

  it('bboxOfPlacements grows the box around the placed ids by the padding', () => {
    const placements = new Map([
      ['a', makePlacement('a', 0, 0, 100, 100)],
      ['b', makePlacement('b', 300, 200, 50, 50)],
    ]);
    expect(bboxOfPlacements(['a', 'b', 'unplaced'], placements)).toEqual({ x: -80, y: -80, width: 510, height: 410 });
    expect(bboxOfPlacements(['a'], placements, 0)).toEqual({ x: 0, y: 0, width: 100, height: 100 });
    expect(bboxOfPlacements(['unplaced'], placements)).toBeNull();
    const damaged = new Map([...placements, ['bad', makePlacement('bad', Number.NaN, 0, 100, 100)]]);
    expect(bboxOfPlacements(['a', 'bad'], damaged, 0)).toEqual({ x: 0, y: 0, width: 100, height: 100 });
    expect(bboxOfPlacements(['bad'], damaged)).toBeNull();
  });
});
