// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from './cameraStore';
import { DotGridLayer, SETTLE_MS } from './DotGridLayer';
import { driveFrames, type FrameDriver } from './frameDriver';

const SIZE = { w: 1000, h: 600 };

let driver: FrameDriver;
beforeEach(() => {
  vi.useFakeTimers();
  driver = driveFrames();
  useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
});
afterEach(() => {
  cleanup();
  driver.restore();
  vi.useRealTimers();
});

/** A change, then the board's next frame. */
const inFrame = (change: () => void) =>
  act(() => {
    change();
    driver.step();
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
    inFrame(() => useCameraStore.setState({ x: 30, y: -5 }));
    expect(grid.style.transform).toBe('translate(-14px, -5px) scale(1)');
    inFrame(() => useCameraStore.setState({ zoom: 1.1 }));
    expect(grid.style.transform).toContain('scale(1.1)');
    expect(grid.style.backgroundSize).toBe('22px 22px');
    inFrame(() => vi.advanceTimersByTime(SETTLE_MS));
    expect(grid.style.backgroundSize).toBe(`${22 * 1.1}px ${22 * 1.1}px`);
    expect(grid.style.transform).toContain('scale(1)');
    // Past a quarter of the base zoom the pattern is rebuilt at once.
    inFrame(() => useCameraStore.setState({ zoom: 2 }));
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
      inFrame(() => useCameraStore.setState({ x: 30.3, y: -5.2 }));
      expect(grid.style.transform).toBe(transform);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('is hidden where the dots have faded out', () => {
    const { grid } = mount();
    inFrame(() => useCameraStore.setState({ zoom: 0.1 }));
    expect(grid.style.display).toBe('none');
    inFrame(() => useCameraStore.setState({ zoom: 1 }));
    expect(grid.style.display).toBe('');
  });
});
