// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, expect, it, vi } from 'vitest';
import { useCollapseAnimation } from './useCollapseAnimation';

function Card({ collapsed }: { collapsed: boolean }) {
  const root = useRef<HTMLDivElement>(null);
  useCollapseAnimation(root, collapsed, collapsed ? 42 : 300);
  return <div ref={root} data-testid="card" />;
}

interface FakeAnimation {
  onfinish: (() => void) | null;
  oncancel: (() => void) | null;
  cancel(): void;
  finished: Promise<void>;
}

const nativeAnimate = HTMLElement.prototype.animate;
afterEach(() => {
  cleanup();
  HTMLElement.prototype.animate = nativeAnimate;
});

it('marks the card while its height animates, and a later toggle is not undone by the earlier one’s cancel', async () => {
  const animations: FakeAnimation[] = [];
  const cancelled: Promise<void>[] = [];
  HTMLElement.prototype.animate = vi.fn(() => {
    const animation: FakeAnimation = {
      onfinish: null,
      oncancel: null,
      // As in a browser, the cancel event comes in a later task.
      cancel: () => void cancelled.push(Promise.resolve().then(() => animation.oncancel?.())),
      finished: new Promise(() => {}),
    };
    animations.push(animation);
    return animation as unknown as Animation;
  });
  const view = render(<Card collapsed={false} />);
  const card = view.getByTestId('card');
  const marked = () => [card.dataset.heightAnimating ?? null, card.style.overflow];

  view.rerender(<Card collapsed />);
  expect(marked()).toEqual(['true', 'hidden']);
  view.rerender(<Card collapsed={false} />);
  await act(() => Promise.all(cancelled));
  expect(animations).toHaveLength(2);
  expect(marked()).toEqual(['true', 'hidden']);

  act(() => animations[1]!.onfinish?.());
  expect(marked()).toEqual([null, '']);
});
