import { beforeEach, describe, expect, it } from 'vitest';
import {
  clampZoom,
  crossesUnit,
  fitCamera,
  getVisibleBounds,
  screenToWorld,
  worldToScreen,
  type Camera,
} from './camera';
import { useCameraStore } from './cameraStore';

describe('zoom limits and rounding', () => {
  it.each([
    [0.123456, 0.1235],
    [5, 4],
    [0.01, 0.05],
    [1, 1],
    [0.99996, 1],
  ])('clampZoom(%s) = %s', (z, expected) => {
    expect(clampZoom(z)).toBe(expected);
  });

  it.each([
    [0.9, 1.1, true],
    [1.1, 0.9, true],
    [1, 1.2, false],
    [0.8, 1, false],
    [0.5, 0.9, false],
  ])('crossesUnit(%s, %s) = %s', (from, to, expected) => {
    expect(crossesUnit(from, to)).toBe(expected);
  });
});

describe('coordinates', () => {
  const camera: Camera = { x: -100, y: 50, zoom: 2 };

  it('converts board and world points both ways', () => {
    expect(worldToScreen(10, 20, camera)).toEqual({ x: -80, y: 90 });
    expect(screenToWorld(-80, 90, camera)).toEqual({ x: 10, y: 20 });
  });

  it('grows the visible world bounds by the padding in board pixels', () => {
    expect(getVisibleBounds(camera, 1280, 800)).toEqual({ minX: -50, minY: -125, maxX: 790, maxY: 475 });
    expect(getVisibleBounds(camera, 1280, 800, 0)).toEqual({ minX: 50, minY: -25, maxX: 690, maxY: 375 });
  });
});

describe('fitCamera', () => {
  const area = (width: number, height: number) => ({ left: 0, top: 52, width, height });
  const card = { minX: 0, minY: 0, maxX: 480, maxY: 320 };

  it.each([
    ['a wide board', { minX: 0, minY: 0, maxX: 2000, maxY: 1000 }, area(1280, 748), { zoom: 0.6, x: 40, y: 126 }],
    ['one card in a large area', card, area(560, 400), { zoom: 1, x: 40, y: 92 }],
    ['one card in a narrow area', card, area(400, 748), { zoom: 0.6667, x: 39.992, y: 319.328 }],
    ['a zero-width box', { minX: 10, minY: 0, maxX: 10, maxY: 100 }, area(1280, 748), { zoom: 1, x: 630, y: 376 }],
  ])('%s', (_name, bounds, visible, expected) => {
    const camera = fitCamera(bounds, visible);
    expect(camera.zoom).toBe(expected.zoom);
    expect(camera.x).toBeCloseTo(expected.x, 6);
    expect(camera.y).toBeCloseTo(expected.y, 6);
  });

  it.each([
    ['at the end of the number range', { minX: 1e308, minY: 0, maxX: 1e308, maxY: 320 }],
    ['spanning the whole number range', { minX: -1.7e308, minY: -1.7e308, maxX: 1.7e308, maxY: 1.7e308 }],
  ])('gives a finite camera for bounds %s', (_name, bounds) => {
    expect(Object.values(fitCamera(bounds, area(1280, 748))).every(Number.isFinite)).toBe(true);
  });

  it('honours its padding and zoom limits', () => {
    const huge = { minX: 0, minY: 0, maxX: 1e7, maxY: 1e7 };
    expect(fitCamera(huge, area(1280, 748)).zoom).toBe(0.05);
    expect(fitCamera(card, area(1280, 748), { maxZoom: 2, padding: 0 }).zoom).toBe(2);
    // Paddings wider than the area leave one pixel to fit into.
    expect(fitCamera(card, area(1280, 748), { padding: 400, minZoom: 0.001 }).zoom).toBe(0.0031);
  });
});

describe('useCameraStore', () => {
  beforeEach(() => useCameraStore.setState({ x: 0, y: 0, zoom: 1 }));

  const publications = (act: () => void) => {
    let count = 0;
    const stop = useCameraStore.subscribe(() => count++);
    act();
    stop();
    return count;
  };

  it('merges setCamera as given and adds panBy', () => {
    useCameraStore.getState().setCamera({ zoom: 0.123456 });
    useCameraStore.getState().panBy(5, -7);
    const { x, y, zoom } = useCameraStore.getState();
    expect({ x, y, zoom }).toEqual({ x: 5, y: -7, zoom: 0.123456 });
  });

  it('keeps the world point under the anchor fixed', () => {
    useCameraStore.getState().zoomAt(100, 100, 2);
    const { x, y, zoom } = useCameraStore.getState();
    expect({ x, y, zoom }).toEqual({ x: -100, y: -100, zoom: 2 });
  });

  it('stops a zoom that passes 100 % at exactly 100 %, then goes on', () => {
    useCameraStore.setState({ zoom: 0.9 });
    useCameraStore.getState().zoomAt(0, 0, 1.2);
    expect(useCameraStore.getState().zoom).toBe(1);
    useCameraStore.getState().zoomAt(0, 0, 1.2);
    expect(useCameraStore.getState().zoom).toBe(1.2);
  });

  it.each([
    ['beyond the upper limit', 4, 1.5],
    ['beyond the lower limit', 0.05, 0.5],
    ['by a factor of 1', 0.5, 1],
    ['by NaN', 1, NaN],
    ['by zero', 1, 0],
    ['by a negative factor', 1, -2],
    ['by infinity', 1, Infinity],
  ])('publishes nothing when zooming %s', (_name, zoom, factor) => {
    useCameraStore.setState({ zoom });
    expect(publications(() => useCameraStore.getState().zoomAt(10, 10, factor))).toBe(0);
    expect(useCameraStore.getState().zoom).toBe(zoom);
  });
});
