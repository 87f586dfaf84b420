// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  worldToScreen,
  cancelCameraAnimation,
  smoothZoomBy,
  currentCamera,
  useCameraStore,
  driveFrames,
  type FrameDriver,
} from '../canvas';
import { useSelectionStore } from '../session';
import { useCardStore } from '../store';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { MultiSelectToolbar } from './MultiSelectToolbar';

describe('the selection toolbar during a wheel zoom', () => {
  let driver: FrameDriver;
  beforeEach(() => {
    driver = driveFrames();
    resetStores();
    useCameraStore.setState({ x: 0, y: 0, zoom: 0.5 });
    useCardStore
      .getState()
      .hydrate([makeCard('a'), makeCard('b')], [makePlacement('a', 100, 400), makePlacement('b', 900, 600)]);
    useSelectionStore.getState().set(['a', 'b']);
  });
  afterEach(() => {
    cancelCameraAnimation();
    cleanup();
    driver.restore();
  });

  it('stays over the selection with the camera of each frame, in that frame, and renders nothing', () => {
    let renders = 0;
    const { container } = render(
      <Profiler id="toolbar" onRender={() => renders++}>
        <MultiSelectToolbar />
      </Profiler>,
    );
    const toolbar = container.querySelector<HTMLElement>('.vellora-multiselect-toolbar')!;
    // Centred over the selection's top edge, 56 px above it.
    const expectPlaced = () => {
      const point = worldToScreen(740, 400, currentCamera());
      expect(parseFloat(toolbar.style.left)).toBeCloseTo(point.x, 2);
      expect(parseFloat(toolbar.style.top)).toBeCloseTo(Math.max(56, point.y - 56), 2);
    };
    expectPlaced();
    renders = 0;

    act(() => smoothZoomBy(1.6, 200, 100));
    let frames = 0;
    act(() => void (frames = driver.runEach(() => expectPlaced())));
    expect(frames).toBeGreaterThan(3);
    expect(currentCamera().zoom).toBeCloseTo(0.8);
    expect(renders).toBe(0);
  });
});
