// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useCardStore, useLinkStore } from '../store';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';
import { LinkRenderer } from './LinkRenderer';
import { boardFrames, driveFrames, type FrameDriver } from '../canvas';

let frames: FrameDriver;
beforeEach(() => {
  resetStores();
  frames = driveFrames();
  useCardStore
    .getState()
    .hydrate(
      [makeCard('a'), makeCard('b')],
      [makePlacement('a', 0, 0, 100, 100), makePlacement('b', 400, 0, 100, 100)],
    );
  useLinkStore.getState().hydrate([makeLink('l1', 'a', 'b')]);
});
afterEach(() => {
  cleanup();
  frames.restore();
});

const pathOf = (container: HTMLElement) =>
  container.querySelector('[data-link="l1"] .vellora-link-path')?.getAttribute('d');

describe('LinkRenderer', () => {
  it('moves a link end in the same frame as the card a drag moves', () => {
    const { container } = render(<LinkRenderer visibleCardIds={['a', 'b']} highTier />);
    const before = pathOf(container);
    expect(before).toBeTruthy();
    // A drag writes its move in the input phase of a board frame.
    const drag = boardFrames.job('input', () => useCardStore.getState().moveManyTo([{ id: 'b', x: 400, y: 300 }]));
    drag.mark();
    act(() => void frames.step());
    drag.stop();
    const after = pathOf(container);
    expect(after).not.toBe(before);
    // The path a fresh render draws for the moved card.
    const { container: fresh } = render(<LinkRenderer visibleCardIds={['a', 'b']} highTier />);
    expect(after).toBe(pathOf(fresh));
  });
});
