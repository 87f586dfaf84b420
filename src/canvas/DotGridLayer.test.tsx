// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from './cameraStore';
import { DotGridLayer, SETTLE_MS } from './DotGridLayer';

const SIZE = { w: 1000, h: 600 };

beforeEach(() => {
  vi.useFakeTimers();
  useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount() {
  const renders = vi.fn();
  render(
    <Profiler id="grid" onRender={renders}>
      <DotGridLayer size={SIZE} />
    </Profiler>,
  );
  const grid = document.querySelector<HTMLElement>('.vellora-dot-grid')!;
  renders.mockClear();
  return { grid, renders };
}

describe('the dot grid', () => {
  it('follows pans and zooms without rendering, and rebuilds its pattern where the zoom comes to rest', () => {
    const { grid, renders } = mount();
    expect(grid.style.backgroundSize).toBe('22px 22px');
    act(() => useCameraStore.setState({ x: 30, y: -5 }));
    expect(grid.style.transform).toBe('translate(-14px, -5px) scale(1)');
    act(() => useCameraStore.setState({ zoom: 1.1 }));
    expect(grid.style.transform).toContain('scale(1.1)');
    expect(grid.style.backgroundSize).toBe('22px 22px');
    act(() => vi.advanceTimersByTime(SETTLE_MS));
    expect(grid.style.backgroundSize).toBe(`${22 * 1.1}px ${22 * 1.1}px`);
    expect(grid.style.transform).toContain('scale(1)');
    // Past a quarter of the base zoom the pattern is rebuilt at once.
    act(() => useCameraStore.setState({ zoom: 2 }));
    expect(grid.style.backgroundSize).toBe('44px 44px');
    expect(renders).not.toHaveBeenCalled();
  });

  it.each([
    [1, 'translate(-14px, -5px) scale(1)'],
    [2, 'translate(-13.5px, -5px) scale(1)'],
  ])('moves its pattern by whole device pixels at a pixel ratio of %i', (dpr, transform) => {
    vi.stubGlobal('devicePixelRatio', dpr);
    try {
      const { grid } = mount();
      act(() => useCameraStore.setState({ x: 30.3, y: -5.2 }));
      expect(grid.style.transform).toBe(transform);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('is hidden where the dots have faded out', () => {
    const { grid } = mount();
    act(() => useCameraStore.setState({ zoom: 0.1 }));
    expect(grid.style.display).toBe('none');
    act(() => useCameraStore.setState({ zoom: 1 }));
    expect(grid.style.display).toBe('');
  });
});
