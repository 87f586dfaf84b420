// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { useCardStore } from '../store';
import { animateCameraTo, cancelCameraAnimation, smoothZoomBy } from './cameraFlights';
import { createCameraFrameBatch } from './cameraFrameBatch';
import { currentCamera, useCameraStore } from './cameraStore';
import { CanvasLayer } from './CanvasLayer';
import { DotGridLayer } from './DotGridLayer';
import { driveFrames, type FrameDriver } from './frameDriver';
import { boardFrames, createFrameLoop, type Phase } from './frameLoop';
import { publishSets } from './frameState';
import { installRecordingPath, recordingContext } from './paint/recordingContext';
import { useWorldTransform } from './useWorldTransform';

describe('the frame loop', () => {
  let driver: FrameDriver;
  const loop = createFrameLoop();
  beforeEach(() => {
    driver = driveFrames(loop);
  });
  afterEach(() => driver.restore());

  it('runs marked jobs phase by phase in one frame, and a job marked for a phase already run in the next', () => {
    const ran: string[] = [];
    const job = (phase: Phase, name: string, then?: () => void) =>
      loop.job(phase, () => {
        ran.push(name);
        then?.();
      });
    const paint = job('paint', 'paint');
    const sets = job('sets', 'sets', () => {
      paint.mark();
      input.mark();
    });
    const camera = job('camera', 'camera', () => sets.mark());
    const input = job('input', 'input', () => camera.mark());
    input.mark();
    expect(ran).toEqual([]);
    expect(driver.step()).toBe(true);
    expect(ran).toEqual(['input', 'camera', 'sets', 'paint']);
    expect(driver.step()).toBe(true);
    expect(ran.slice(4)).toEqual(['input', 'camera', 'sets', 'paint']);
    [input, camera, sets, paint].forEach((j) => j.stop());
    driver.run();
    expect(ran).toHaveLength(8);
  });

  it('runs a job once per frame however often it is marked, and asks for no frame while nothing is marked', () => {
    let runs = 0;
    const job = loop.job('world', () => runs++);
    for (let i = 0; i < 5; i++) job.mark();
    driver.run();
    expect(runs).toBe(1);
    expect(driver.pending).toBe(false);
    job.stop();
  });

  it('lets the other jobs of a frame run when one throws', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const ran: string[] = [];
    const broken = loop.job('sets', () => {
      throw new Error('壞了');
    });
    const world = loop.job('world', () => ran.push('world'));
    broken.mark();
    world.mark();
    driver.step();
    expect(ran).toEqual(['world']);
    broken.stop();
    world.stop();
    vi.restoreAllMocks();
  });

  it('runs idle work in short slices after frames, on until it answers that none is left', () => {
    const slices: number[] = [];
    let left = 3;
    const work = loop.idleJob((timeLeft) => {
      slices.push(timeLeft());
      return --left > 0;
    });
    work.mark();
    while (driver.idle(50));
    // However long the idle period, a slice is at most one display frame.
    expect(slices).toEqual([16, 16, 16]);
    work.stop();
  });
});

describe('every layer of the board', () => {
  let driver: FrameDriver;
  beforeAll(installRecordingPath);

  function Board() {
    const world = useRef<HTMLDivElement>(null);
    useWorldTransform(world);
    return (
      <>
        <DotGridLayer size={{ w: 1280, h: 800 }} />
        <div ref={world} />
        <CanvasLayer size={{ w: 1280, h: 800 }} />
      </>
    );
  }

  beforeEach(() => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
      () => recordingContext() as unknown as RenderingContext,
    );
    driver = driveFrames();
    resetStores();
    useCameraStore.setState({ x: 0, y: 0, zoom: 0.3 });
    act(() => {
      useCardStore.getState().hydrate([makeCard('a', '甲')], [makePlacement('a', 100, 100)]);
      publishSets(boardFrames.state, {
        visibleIds: ['a'],
        closeIds: [],
        liveIds: new Set(),
        farCount: 1,
        highTier: false,
      });
    });
    render(<Board />);
    act(() => void driver.run());
    boardFrames.recordCameras(true);
  });
  afterEach(() => {
    cancelCameraAnimation();
    boardFrames.recordCameras(false);
    cleanup();
    driver.restore();
    vi.restoreAllMocks();
  });

  it.each<[string, () => void]>([
    ['a flight', () => animateCameraTo({ x: -900, y: -300, zoom: 0.8 }, { duration: 240 })],
    ['a smooth wheel zoom', () => smoothZoomBy(1.5, 640, 400)],
    [
      'a pan and a pinch gathered from input',
      () => {
        const batch = createCameraFrameBatch();
        batch.pan(-30, 12);
        batch.zoom(1.2, 300, 300);
      },
    ],
  ])('shows the camera of the frame in the same frame during %s', (_name, start) => {
    act(start);
    act(() => void driver.run());
    const frames = boardFrames.takeCameraRecord();
    expect(frames.length).toBeGreaterThan(0);
    for (const layers of frames) {
      expect(Object.keys(layers).sort()).toEqual(['grid', 'surface', 'world']);
      expect(layers.surface).toEqual(layers.world);
      expect(layers.grid).toEqual(layers.world);
    }
    expect(frames.at(-1)!.surface).toEqual(currentCamera());
    expect(currentCamera()).not.toEqual({ x: 0, y: 0, zoom: 0.3 });
  });
});
