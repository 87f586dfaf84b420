// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from './cameraStore';
import { DotGridLayer, paintDotGrid } from './DotGridLayer';
import { driveFrames, type FrameDriver } from './frameDriver';
import { recordingContext, type RecordingContext } from './paint/recordingContext';

const SIZE = { w: 100, h: 50 };
const RGB = '1, 2, 3';

/** Every canvas answers its own recording context. */
const contexts = new Map<HTMLCanvasElement, RecordingContext>();
beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    if (!contexts.has(this)) contexts.set(this, recordingContext());
    return contexts.get(this)! as unknown as RenderingContext;
  });
});
afterEach(() => {
  contexts.clear();
  vi.restoreAllMocks();
});

function grid() {
  const canvas = document.createElement('canvas');
  const row = { canvas: document.createElement('canvas'), drawnRows: [] as number[], drawnRadius: 0 };
  const paint = (camera: { x: number; y: number; zoom: number }, dpr = 1) => {
    contexts.get(canvas)?.calls.splice(0);
    contexts.get(row.canvas)?.calls.splice(0);
    paintDotGrid(canvas, row, camera, SIZE, dpr, RGB);
    return { surface: contexts.get(canvas), row: contexts.get(row.canvas) };
  };
  return { canvas, paint };
}

describe('the dot grid', () => {
  it.each([
    // Dot centres at (k + ½) board steps on whole device pixels, from the one reaching in past the top left.
    [{ x: 0, y: 0, zoom: 1 }, 1, [-11, 11, 33, 55, 77, 99], [-11, 11, 33]],
    [{ x: 30.3, y: -5.2, zoom: 1 }, 1, [-3, 19, 41, 63, 85], [-16, 6, 28, 50]],
    [{ x: 0, y: 0, zoom: 2 }, 1, [-22, 22, 66], [-22, 22]],
    [{ x: 0, y: 0, zoom: 1 }, 2, [-22, 22, 66, 110, 154, 198], [-22, 22, 66]],
  ])(
    'at camera %o and pixel ratio %i, draws one row of dots at x %o and copies it to rows %o',
    (camera, dpr, xs, ys) => {
      const { paint } = grid();
      const { surface, row } = paint(camera, dpr);
      const rects = row!.named('rect').map((c) => c.args);
      // A dot is 2 × 2 device pixels; 4 wide with its corners cut at a pixel ratio of 2.
      const dot = (x: number) =>
        dpr === 1
          ? [[x - 1, 0, 2, 2]]
          : [
              [x - 2, 1, 4, 2],
              [x - 1, 0, 2, 4],
            ];
      expect(rects).toEqual(xs.flatMap(dot));
      expect(row!.named('fill')[0]!.fillStyle).toBe(`rgba(${RGB}, 1)`);
      expect(surface!.named('drawImage').map((c) => c.args[2])).toEqual(ys.map((y) => y - dpr));
    },
  );

  it('clears only the rows it drew before, and hides where the dots have faded out', () => {
    const { canvas, paint } = grid();
    paint({ x: 0, y: 0, zoom: 1 });
    const { surface } = paint({ x: 5, y: 5, zoom: 1 });
    expect(surface!.named('clearRect').map((c) => c.args)).toEqual([
      [0, -12, 100, 2],
      [0, 10, 100, 2],
      [0, 32, 100, 2],
    ]);
    expect(canvas.style.display).toBe('');
    paint({ x: 0, y: 0, zoom: 0.5 });
    expect(canvas.style.display).toBe('');
    paint({ x: 0, y: 0, zoom: 0.1 });
    expect(canvas.style.display).toBe('none');
  });

  describe('on the board', () => {
    let driver: FrameDriver;
    beforeEach(() => {
      driver = driveFrames();
      useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
    });
    afterEach(() => {
      cleanup();
      driver.restore();
    });

    it('paints each pan and zoom in the frame, without rendering', () => {
      const renders = vi.fn();
      render(
        <Profiler id="grid" onRender={renders}>
          <DotGridLayer size={SIZE} />
        </Profiler>,
      );
      const canvas = document.querySelector<HTMLCanvasElement>('.vellora-dot-grid')!;
      renders.mockClear();
      const surface = contexts.get(canvas)!;
      surface.calls.splice(0);
      act(() => {
        useCameraStore.setState({ x: 11, zoom: 1.5 });
        driver.step();
      });
      expect(surface.named('drawImage').length).toBeGreaterThan(0);
      expect(renders).not.toHaveBeenCalled();
    });
  });
});
