// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from './cameraStore';
import { useWorldTransform, worldTransformCss } from './useWorldTransform';
import { driveFrames, type FrameDriver } from './frameDriver';

describe('worldTransformCss', () => {
  it.each([
    [{ x: 10.4, y: -3.6, zoom: 1 }, 'translate(10px, -4px)'],
    [{ x: 10.4, y: -3.6, zoom: 1.0004 }, 'translate(10px, -4px)'],
    [{ x: 10.4, y: -3.6, zoom: 0.9991 }, 'translate(10px, -4px)'],
    [{ x: 10.4, y: -3.6, zoom: 1.002 }, 'translate(10.4px, -3.6px) scale(1.002)'],
    [{ x: 0, y: 0, zoom: 0.5 }, 'translate(0px, 0px) scale(0.5)'],
  ])('%j → %s', (camera, css) => {
    expect(worldTransformCss(camera)).toBe(css);
  });
});

function WorldLayer() {
  const ref = useRef<HTMLDivElement>(null);
  useWorldTransform(ref);
  return <div ref={ref} data-testid="world" />;
}

describe('useWorldTransform', () => {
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

  it('follows the camera and holds the compositing hint until 200 ms after the last change', () => {
    const { getByTestId, unmount } = render(<WorldLayer />);
    const layer = getByTestId('world');
    expect(layer.style.transform).toBe('translate(0px, 0px)');
    vi.advanceTimersByTime(200);
    expect(layer.style.willChange).toBe('');
    act(() => useCameraStore.getState().setCamera({ x: 5, zoom: 2 }));
    // Written in the board's next frame, with every other layer.
    expect(layer.style.transform).toBe('translate(0px, 0px)');
    act(() => void driver.step());
    expect(layer.style.transform).toBe('translate(5px, 0px) scale(2)');
    vi.advanceTimersByTime(150);
    act(() => {
      useCameraStore.getState().panBy(1, 1);
      driver.step();
    });
    vi.advanceTimersByTime(150);
    expect(layer.style.willChange).toBe('transform');
    vi.advanceTimersByTime(50);
    expect(layer.style.willChange).toBe('');
    unmount();
    useCameraStore.getState().panBy(100, 100);
    driver.step();
    expect(layer.style.transform).toBe('translate(6px, 1px) scale(2)');
  });
});
