// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  cancelCameraAnimation,
  smoothZoomBy,
  currentCamera,
  useCameraStore,
  driveFrames,
  type FrameDriver,
} from '../canvas';
import { useSectionStore } from '../store';
import { makeSection, resetStores } from '../store/testFixtures';
import { headerScale, labelMaxWidth } from './SectionHeader';
import { SectionRenderer } from './SectionRenderer';

describe('a section header during a wheel zoom', () => {
  let driver: FrameDriver;
  beforeEach(() => {
    driver = driveFrames();
    resetStores();
    useCameraStore.setState({ x: 0, y: 0, zoom: 0.3 });
    useSectionStore.getState().hydrate([makeSection('s', 0, 0, 600, 400)]);
  });
  afterEach(() => {
    cancelCameraAnimation();
    cleanup();
    driver.restore();
  });

  it('takes the zoom of each frame in that frame, and renders nothing', () => {
    let renders = 0;
    const { container } = render(
      <Profiler id="sections" onRender={() => renders++}>
        <SectionRenderer />
      </Profiler>,
    );
    const header = container.querySelector<HTMLElement>('.vellora-section-header')!;
    const label = container.querySelector<HTMLElement>('[data-section-label]')!;
    // The element's own numbers, rounded as the style sheet keeps them.
    const expectZoom = (zoom: number) => {
      expect(parseFloat(header.style.transform.replace('scale(', ''))).toBeCloseTo(headerScale(zoom), 4);
      expect(parseFloat(label.style.maxWidth)).toBeCloseTo(labelMaxWidth(600, zoom), 2);
    };
    expectZoom(0.3);
    renders = 0;

    // About the board's corner, so that the section stays in view.
    act(() => smoothZoomBy(3, 0, 0));
    let frames = 0;
    act(() => void (frames = driver.runEach(() => expectZoom(currentCamera().zoom))));
    expect(frames).toBeGreaterThan(3);
    expect(currentCamera().zoom).toBeCloseTo(0.9);
    expect(renders).toBe(0);
  });
});
