// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore, useEditingStore, useSelectionStore } from '../session';
import { useSectionStore } from '../store';
import { cameraNow, placeCards, resetBoard } from './boardFixture';
import { fitCamera, type Camera } from './camera';
import {
  animateCameraTo,
  autoDuration,
  cancelCameraAnimation,
  ease,
  fitAllCardsAnimated,
  fitSelectionAnimated,
  jumpToCard,
  smoothZoomBy,
  zoomAroundCenter,
  zoomTo,
  ZOOM_STEP,
} from './cameraFlights';
import { useCameraStore } from './cameraStore';
import { reducedMotion } from './reducedMotion';
import { driveFrames, FRAME_MS, type FrameDriver } from './frameDriver';

let driver: FrameDriver;

// The system's setting, seen through live query lists as a browser hands them out.
const motionSetting = { reduce: false };
function setReducedMotion(on: boolean): void {
  motionSetting.reduce = on;
}
function stubMotionQuery(): void {
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) =>
      ({
        get matches() {
          return motionSetting.reduce && query === '(prefers-reduced-motion: reduce)';
        },
      }) as MediaQueryList,
  );
}

/** Runs display frames until no animation is pending; returns the camera of every frame. */
function runFrames(limit = 200): Camera[] {
  const frames: Camera[] = [];
  const stop = useCameraStore.subscribe(() => frames.push(cameraNow()));
  driver.run(limit);
  stop();
  return frames;
}

beforeEach(() => {
  driver = driveFrames();
  resetBoard();
  stubMotionQuery();
  setReducedMotion(false);
});
afterEach(() => {
  cancelCameraAnimation();
  driver.restore();
  vi.restoreAllMocks();
});

describe('ease', () => {
  // The true curve, solved by bisection, to check the Newton steps against.
  function reference(x: number): number {
    const b = (t: number, p1: number, p2: number) => 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3;
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < 60; i++) {
      const mid = (lo + hi) / 2;
      if (b(mid, 0.32, 0) < x) lo = mid;
      else hi = mid;
    }
    return b(lo, 0.72, 1);
  }

  it.each([0, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 1])('follows cubic-bezier(.32,.72,0,1) at %s', (x) => {
    expect(ease(x)).toBeCloseTo(reference(x), 4);
  });

  it('starts fast and settles slowly', () => {
    expect(ease(0.25)).toBeGreaterThan(0.6);
    expect(ease(0.5)).toBeGreaterThan(0.9);
  });
});

describe('autoDuration', () => {
  const centre = { x: 640, y: 400 };
  it.each([
    ['a pan of 800 board pixels', { x: 0, y: 0, zoom: 1 }, { x: -800, y: 0, zoom: 1 }, 300],
    [
      'doubling the zoom about the centre',
      { x: 0, y: 0, zoom: 1 },
      { x: -640, y: -400, zoom: 2 },
      200 + 120 * Math.LN2,
    ],
    ['a trip of 16 board pixels', { x: 0, y: 0, zoom: 1 }, { x: 0, y: 16, zoom: 1 }, 240],
    ['a long trip', { x: 0, y: 0, zoom: 1 }, { x: 1e6, y: 0, zoom: 1 }, 420],
    ['a pan of 400 board pixels at zoom 0.5', { x: 0, y: 0, zoom: 0.5 }, { x: -400, y: 0, zoom: 0.5 }, 250],
  ])('%s', (_name, from, to, expected) => {
    expect(autoDuration(from, to, centre)).toBeCloseTo(expected, 1);
  });
});

describe('animateCameraTo', () => {
  it('glides along a straight line of the centred world point and ends exactly on the target', () => {
    const centre = { x: 640, y: 400 };
    const target = { x: -1000, y: 300, zoom: 0.123456 };
    animateCameraTo(target, { duration: 300, center: centre });
    const frames = runFrames();
    expect(frames.length).toBeGreaterThan(10);
    expect(frames.at(-1)).toEqual({ x: -1000, y: 300, zoom: 0.1235 });
    const world = (c: Camera) => ({ x: (centre.x - c.x) / c.zoom, y: (centre.y - c.y) / c.zoom });
    const [start, end] = [world({ x: 0, y: 0, zoom: 1 }), world(frames.at(-1)!)];
    for (const frame of frames.slice(0, -1)) {
      const w = world(frame);
      const along = (w.x - start.x) / (end.x - start.x);
      expect(along).toBeGreaterThanOrEqual(0);
      expect(along).toBeLessThan(1);
      expect((w.y - start.y) / (end.y - start.y)).toBeCloseTo(along, 9);
      // Geometric zoom: the log-zoom advances by the same eased fraction.
      expect(Math.log(frame.zoom) / Math.log(0.1235)).toBeCloseTo(along, 9);
    }
  });

  it('takes the automatic duration, one camera change per frame', () => {
    animateCameraTo({ x: -800, y: 0, zoom: 1 });
    const frames = runFrames();
    expect(frames).toHaveLength(Math.ceil(300 / FRAME_MS));
  });

  it('does nothing on a flight to the current camera, but still cancels a running one', () => {
    animateCameraTo({ x: 500, y: 0, zoom: 1 });
    driver.step();
    driver.step();
    const reached = cameraNow();
    animateCameraTo(reached);
    expect(runFrames()).toEqual([]);
    expect(cameraNow()).toEqual(reached);
  });

  it('jumps at once under reduced motion or with no duration', () => {
    setReducedMotion(true);
    animateCameraTo({ x: 10, y: 20, zoom: 3 }, { duration: 1_000 });
    expect(cameraNow()).toEqual({ x: 10, y: 20, zoom: 3 });
    setReducedMotion(false);
    animateCameraTo({ x: 1, y: 2, zoom: 0.5 }, { duration: 0 });
    expect(cameraNow()).toEqual({ x: 1, y: 2, zoom: 0.5 });
  });

  it('follows a change of the motion setting without asking for a new query each time', () => {
    reducedMotion();
    const queries = vi.mocked(window.matchMedia);
    queries.mockClear();
    for (const reduce of [true, false, true]) {
      setReducedMotion(reduce);
      expect(reducedMotion()).toBe(reduce);
    }
    expect(queries).not.toHaveBeenCalled();
  });

  it('never flies to a non-finite camera', () => {
    animateCameraTo({ x: NaN, y: 0, zoom: 1 });
    animateCameraTo({ x: 0, y: 0, zoom: NaN });
    expect(runFrames()).toEqual([]);
    expect(cameraNow()).toEqual({ x: 0, y: 0, zoom: 1 });
  });
});

describe('jumpToCard', () => {
  const card = { cardId: 'c', x: 1000, y: 2000, width: 480, height: 320 };

  it.each([
    [0.5, 1],
    [0.8, 0.8],
    [2, 2],
  ])('from zoom %s flies to zoom %s, centring the card in the visible area', (start, zoom) => {
    placeCards([card]);
    useCameraStore.setState({ zoom: start });
    jumpToCard('c', true);
    runFrames();
    expect(cameraNow()).toEqual({ zoom, x: 640 - 1240 * zoom, y: 426 - 2160 * zoom });
  });

  it('centres right of the open left panel and below the toolbar', () => {
    placeCards([card]);
    useUiStore.setState({ leftPanelOpen: true, leftSidebarWidth: 400 });
    jumpToCard('c', true);
    runFrames();
    expect(cameraNow()).toEqual({ zoom: 1, x: 840 - 1240, y: 426 - 2160 });
  });

  it('makes the card the edited card before the flight ends', () => {
    placeCards([card]);
    jumpToCard('c');
    expect(useEditingStore.getState().editingCardId).toBe('c');
    expect(driver.pending).toBe(true);
  });

  it('leaves editing and selection alone for a preview', () => {
    placeCards([card, { ...card, cardId: 'd' }]);
    useEditingStore.getState().setEditing('d');
    useSelectionStore.getState().set(['d']);
    const [editing, selection] = [useEditingStore.getState(), useSelectionStore.getState()];
    jumpToCard('c', true, { duration: 160 });
    expect(runFrames()).toHaveLength(Math.ceil(160 / FRAME_MS));
    expect([useEditingStore.getState(), useSelectionStore.getState()]).toEqual([editing, selection]);
  });

  it.each([
    ['an unplaced card', [] as (typeof card)[]],
    ['a damaged placement', [{ ...card, x: NaN }]],
  ])('changes nothing for %s', (_name, placements) => {
    placeCards(placements);
    jumpToCard('c');
    expect(runFrames()).toEqual([]);
    expect(useEditingStore.getState().editingCardId).toBeNull();
  });
});

describe('fitting with a flight', () => {
  const a = { cardId: 'a', x: 0, y: 0, width: 480, height: 320 };
  const b = { cardId: 'b', x: 1520, y: 680, width: 480, height: 320 };
  const area = { left: 0, top: 52, width: 1280, height: 748 };

  it('fits all placed cards, or does nothing without any', () => {
    fitAllCardsAnimated();
    expect(runFrames()).toEqual([]);
    placeCards([a, b]);
    fitAllCardsAnimated();
    runFrames();
    expect(cameraNow()).toEqual({ x: 40, y: 126, zoom: 0.6 });
  });

  it('frames the sections with the cards', () => {
    placeCards([a, b]);
    const section = { id: 's', label: '', x: -2000, y: 0, width: 1000, height: 600, color: '#3aa6ff', createdAt: 1 };
    useSectionStore.getState().hydrate([section]);
    fitAllCardsAnimated();
    runFrames();
    const { x, zoom } = cameraNow();
    useSectionStore.getState().hydrate([]);
    // The section's left edge, 2,000 px left of the cards, is on screen.
    expect(zoom).toBeLessThan(0.6);
    expect(x - 2000 * zoom).toBeGreaterThanOrEqual(0);
  });

  it('fits the placed part of the selection with a wider padding', () => {
    placeCards([a, b]);
    useSelectionStore.getState().set(['b', 'library-only']);
    expect(fitSelectionAnimated()).toBe(true);
    runFrames();
    expect(cameraNow()).toEqual(fitCamera({ minX: 1520, minY: 680, maxX: 2000, maxY: 1000 }, area, { padding: 80 }));
  });

  it('returns false and leaves the camera alone when no selected card is placed', () => {
    placeCards([a]);
    useSelectionStore.getState().set(['library-only']);
    expect(fitSelectionAnimated()).toBe(false);
    expect(runFrames()).toEqual([]);
  });
});

describe('zoom steps', () => {
  it.each([
    ['steps in from 0.9 past 100 %', 0.9, ZOOM_STEP, 1.125],
    ['steps out', 1, 1 / ZOOM_STEP, 0.8],
    ['stays at the upper limit', 4, ZOOM_STEP, 4],
    ['stays at the lower limit', 0.05, 1 / ZOOM_STEP, 0.05],
  ])('%s', (_name, start, factor, zoom) => {
    // 0.1 has no exact binary form, so a recomputed offset would drift at a limit.
    useCameraStore.setState({ x: 100.1, y: 50.1, zoom: start });
    zoomAroundCenter(factor);
    const frames = runFrames();
    expect(cameraNow().zoom).toBe(zoom);
    expect(frames.length).toBe(zoom === start ? 0 : Math.ceil(180 / FRAME_MS));
    // The world point under the visible centre stays put.
    expect((640 - cameraNow().x) / zoom).toBeCloseTo((640 - 100.1) / start, 9);
  });

  it('zoomTo ends exactly at the asked zoom', () => {
    useCameraStore.setState({ zoom: 0.3333 });
    zoomTo(1);
    runFrames();
    expect(cameraNow().zoom).toBe(1);
  });
});

describe('smoothZoomBy', () => {
  const notch = Math.exp(0.15);

  it('compounds notches on the target, not on the zoom reached so far', () => {
    smoothZoomBy(notch, 640, 400);
    driver.step();
    const midway = cameraNow().zoom;
    expect(midway).toBeGreaterThan(1);
    smoothZoomBy(notch, 640, 400);
    const frames = runFrames();
    expect(cameraNow().zoom).toBe(1.3498);
    expect(frames.length).toBeGreaterThan(3);
    // The anchor stays fixed on the board.
    expect((640 - cameraNow().x) / 1.3498).toBeCloseTo(640, 9);
  });

  it('stops a run of notches once at 100 %, then goes on from there', () => {
    useCameraStore.setState({ zoom: 0.8 });
    smoothZoomBy(1.5, 0, 0);
    runFrames();
    expect(cameraNow().zoom).toBe(1);
    smoothZoomBy(1.5, 0, 0);
    runFrames();
    expect(cameraNow().zoom).toBe(1.5);
  });

  it('applies each notch at once under reduced motion', () => {
    setReducedMotion(true);
    smoothZoomBy(2, 100, 100);
    expect(cameraNow()).toEqual({ x: -100, y: -100, zoom: 2 });
    expect(driver.pending).toBe(false);
  });

  it('reaches its target on fast displays even where one step is lost to rounding', () => {
    // A 144 Hz display: frames 7 ms apart make steps near the target smaller than the rounding.
    useCameraStore.setState({ zoom: 0.1 });
    smoothZoomBy(1.003, 0, 0);
    driver.run(150, 7);
    expect(cameraNow().zoom).toBe(0.1003);
    expect(driver.pending).toBe(false);
  });

  it('and flights exclude each other', () => {
    smoothZoomBy(2, 0, 0);
    animateCameraTo({ x: 300, y: 0, zoom: 1 });
    runFrames();
    expect(cameraNow()).toEqual({ x: 300, y: 0, zoom: 1 });
    animateCameraTo({ x: 0, y: 0, zoom: 1 });
    smoothZoomBy(2, 0, 0);
    runFrames();
    // The flight back never moved: the zoom started from where the first flight ended.
    expect(cameraNow().zoom).toBe(2);
    expect(cameraNow().x).toBeCloseTo(600, 9);
  });
});
