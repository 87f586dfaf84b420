// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { createCameraFrameBatch } from './cameraFrameBatch';
import { useCameraStore, type CameraState } from './cameraStore';
import { itemAt } from '../lib';
import { driveFrames, type FrameDriver } from './frameDriver';

let driver: FrameDriver;
let panBy: Mock<CameraState['panBy']>;
let zoomAt: Mock<CameraState['zoomAt']>;

beforeEach(() => {
  driver = driveFrames();
  panBy = vi.fn<CameraState['panBy']>();
  zoomAt = vi.fn<CameraState['zoomAt']>();
  useCameraStore.setState({ panBy, zoomAt });
});
afterEach(() => driver.restore());

describe('createCameraFrameBatch', () => {
  it('merges the input of one frame into one pan and one zoom', () => {
    const batch = createCameraFrameBatch();
    batch.pan(1, 2);
    batch.pan(3, 4);
    batch.zoom(1.1, 10, 10);
    batch.pan(5, -6);
    batch.zoom(2, 30, 40);
    expect(panBy).not.toHaveBeenCalled();
    driver.step();
    expect(panBy.mock.calls).toEqual([[9, 0]]);
    expect(zoomAt).toHaveBeenCalledTimes(1);
    const [x, y, zoom] = itemAt(zoomAt.mock.calls, 0);
    expect(x).toBe(30);
    expect(y).toBe(40);
    expect(zoom).toBeCloseTo(2.2, 12);
    batch.pan(1, 1);
    driver.step();
    expect(panBy.mock.calls).toEqual([
      [9, 0],
      [1, 1],
    ]);
  });

  it('applies nothing for a zero offset or a factor of exactly 1', () => {
    const batch = createCameraFrameBatch();
    batch.pan(5, 0);
    batch.pan(-5, 0);
    batch.zoom(2, 0, 0);
    batch.zoom(0.5, 0, 0);
    driver.step();
    expect(panBy).not.toHaveBeenCalled();
    expect(zoomAt).not.toHaveBeenCalled();
  });

  it('flushes a pending pan at once, without a second application on the frame', () => {
    const batch = createCameraFrameBatch();
    batch.pan(7, 8);
    batch.zoom(2, 0, 0);
    batch.flushPanNow();
    expect(panBy.mock.calls).toEqual([[7, 8]]);
    driver.step();
    expect(panBy).toHaveBeenCalledTimes(1);
    expect(zoomAt).toHaveBeenCalledTimes(1);
  });

  it('drops everything pending on cancel', () => {
    const batch = createCameraFrameBatch();
    batch.pan(7, 8);
    batch.zoom(2, 0, 0);
    batch.cancel();
    driver.run();
    batch.zoom(3, 0, 0);
    driver.step();
    expect(panBy).not.toHaveBeenCalled();
    expect(zoomAt.mock.calls).toEqual([[0, 0, 3]]);
  });
});
