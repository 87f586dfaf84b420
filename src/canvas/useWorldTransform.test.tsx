// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from './cameraStore';
import { useWorldTransform, worldTransformCss } from './useWorldTransform';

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
  beforeEach(() => {
    vi.useFakeTimers();
    useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('follows the camera and holds the compositing hint until 200 ms after the last change', () => {
    const { getByTestId, unmount } = render(<WorldLayer />);
    const layer = getByTestId('world');
    expect(layer.style.transform).toBe('translate(0px, 0px)');
    vi.advanceTimersByTime(200);
    expect(layer.style.willChange).toBe('');
    act(() => useCameraStore.getState().setCamera({ x: 5, zoom: 2 }));
    expect(layer.style.transform).toBe('translate(5px, 0px) scale(2)');
    vi.advanceTimersByTime(150);
    act(() => useCameraStore.getState().panBy(1, 1));
    vi.advanceTimersByTime(150);
    expect(layer.style.willChange).toBe('transform');
    vi.advanceTimersByTime(50);
    expect(layer.style.willChange).toBe('');
    unmount();
    useCameraStore.getState().panBy(100, 100);
    expect(layer.style.transform).toBe('translate(6px, 1px) scale(2)');
  });
});
