// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore } from '../store/cardStore';
import { useLinkStore } from '../store/linkStore';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';
import { LinkRenderer } from './LinkRenderer';

// Display frames by hand: a frame runs the callbacks queued before it; those they queue wait for the next.
let queued: FrameRequestCallback[] = [];
function runFrame(): void {
  const due = queued;
  queued = [];
  for (const callback of due) callback(performance.now());
}

beforeEach(() => {
  resetStores();
  queued = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => queued.push(callback));
  vi.stubGlobal('cancelAnimationFrame', () => {});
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
  vi.unstubAllGlobals();
});

const pathOf = (container: HTMLElement) =>
  container.querySelector('[data-link="l1"] .vellora-link-path')?.getAttribute('d');

describe('LinkRenderer', () => {
  it('moves a link end in the same frame as the card a drag moves', () => {
    const { container } = render(<LinkRenderer visibleCardIds={['a', 'b']} highTier />);
    const before = pathOf(container);
    expect(before).toBeTruthy();
    requestAnimationFrame(() => useCardStore.getState().moveManyTo([{ id: 'b', x: 400, y: 300 }]));
    act(runFrame);
    const after = pathOf(container);
    expect(after).not.toBe(before);
    // The path a fresh render draws for the moved card.
    const { container: fresh } = render(<LinkRenderer visibleCardIds={['a', 'b']} highTier />);
    expect(after).toBe(pathOf(fresh));
  });
});
