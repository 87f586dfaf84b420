import { visibleCenterWorld } from '../../canvas';
import { createCardAt } from '../../actions';

export const STAGGER = 28;
const STAGGER_STEPS = 5;

let staggerStep = 0;

/** A new card near the visible centre; consecutive ones step down and right so they do not hide each other. */
export function newCardAtCenter(): string {
  const centre = visibleCenterWorld();
  const k = staggerStep % STAGGER_STEPS;
  staggerStep += 1;
  return createCardAt(centre.x + k * STAGGER, centre.y + k * STAGGER);
}
