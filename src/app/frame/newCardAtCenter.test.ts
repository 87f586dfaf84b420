// @vitest-environment happy-dom
import { beforeEach, expect, it } from 'vitest';
import { resetBoard } from '../../canvas/boardFixture';
import { visibleCenterWorld } from '../../canvas';
import { useCardStore } from '../../store';
import { newCardAtCenter } from './newCardAtCenter';

beforeEach(resetBoard);

it('places six new cards 0, 28, 56, 84, 112 and again 0 world pixels down and right of the visible centre', () => {
  const centre = visibleCenterWorld();
  const offsets = Array.from({ length: 6 }, () => {
    const id = newCardAtCenter();
    const p = useCardStore.getState().placements.get(id)!;
    return [p.x + p.width / 2 - centre.x, p.y + p.height / 2 - centre.y];
  });
  expect(offsets).toEqual([0, 28, 56, 84, 112, 0].map((k) => [k, k]));
});
