// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore, useLinkStore } from '../store';
import { useSelectionStore, useThemeStore, useCardZOrderStore } from '../session';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';
import { useCameraStore } from './cameraStore';
import { CanvasLayer } from './CanvasLayer';
import { installRecordingPath, recordingContext, type RecordingContext } from './paint/recordingContext';
import { takeCanvasDrawLog as takeDrawLogOf } from './tiers';
import { boardFrames } from './frameLoop';
import { publishSets } from './frameState';
import { driveFrames, type FrameDriver } from './frameDriver';

const SIZE = { w: 1280, h: 800 };
const NO_LIVE = new Set<string>();
// 'a' and 'c' are on screen at zoom 0.1; 'b' and 'far' are far off, and 'far' is linked to 'a'.
const VISIBLE = ['a', 'c'];

// Kept for the whole file: bitmap sheets outlive a test.
const contexts = new Map<HTMLCanvasElement, RecordingContext>();

let driver: FrameDriver;
/** Two frames of the board, as many as a change and the paint it may ask for next take. */
const frames = async () =>
  act(() => {
    driver.step();
    driver.step();
  });
const takeCanvasDrawLog = () => takeDrawLogOf(boardFrames.state.tiers);
/** The visible and live cards a frame of the board settled on. */
const showSets = (visibleIds: readonly string[], liveIds: ReadonlySet<string> = NO_LIVE) =>
  publishSets(boardFrames.state, { visibleIds, closeIds: [...liveIds], liveIds, farCount: 0, highTier: false });

beforeAll(installRecordingPath);
beforeEach(async () => {
  driver = driveFrames();
  resetStores();
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    let ctx = contexts.get(this);
    if (!ctx) contexts.set(this, (ctx = recordingContext()));
    return ctx as unknown as RenderingContext;
  });
  useThemeStore.getState().setPref('light');
  useCameraStore.setState({ x: 0, y: 0, zoom: 0.1 });
  useCardStore
    .getState()
    .hydrate(
      [makeCard('a', '甲'), makeCard('b', '乙'), makeCard('c', '丙'), makeCard('far', '遠')],
      [
        makePlacement('a', 0, 0),
        makePlacement('b', 90_000, 0),
        makePlacement('c', 600, 0),
        makePlacement('far', 0, 90_000),
      ],
    );
  useLinkStore.getState().hydrate([makeLink('l', 'a', 'far')]);
  takeCanvasDrawLog();
  showSets(VISIBLE);
  render(<CanvasLayer size={SIZE} />);
  // The first paints, and any tier fade, are over once a frame passes without one.
  do await frames();
  while (takeCanvasDrawLog().length > 0);
});

afterEach(() => {
  cleanup();
  driver.restore();
  vi.restoreAllMocks();
});

describe('the drawing surface repaints', () => {
  it.each<[string, () => void, number]>([
    ['for nothing while idle', () => {}, 0],
    ['not for an edit of a card off screen', () => useCardStore.getState().updateMd('b', '乙乙'), 0],
    ['not for metadata of a card off screen', () => useCardStore.getState().setMetadata('b', { color: 'red' }), 0],
    [
      'not for a card off screen moving elsewhere off screen',
      () => useCardStore.getState().movePlacement('b', 0, 80_000),
      0,
    ],
    ['not for selecting a card off screen', () => useSelectionStore.getState().set(['b']), 0],
    ['not for raising a card off screen', () => useCardZOrderStore.getState().bringToFront('b'), 0],
    ['not for a link between cards off screen', () => useLinkStore.getState().addLink(makeLink('m', 'b', 'far')), 0],
    ['once for an edit of a visible card', () => useCardStore.getState().updateMd('a', '甲乙'), 1],
    ['once for selecting a visible card', () => useSelectionStore.getState().set(['c']), 1],
    ['once for a visible card moving', () => useCardStore.getState().movePlacement('c', 700, 0), 1],
    [
      'once when the far end of a visible link moves',
      () => useCardStore.getState().movePlacement('far', 10, 90_000),
      1,
    ],
    ['once for a new link to a visible card', () => useLinkStore.getState().addLink(makeLink('m', 'b', 'c')), 1],
    ['once for a camera move', () => useCameraStore.setState({ x: 5 }), 1],
    ['once for a theme change', () => useThemeStore.getState().setPref('dark'), 1],
  ])('%s', async (_name, change, paints) => {
    act(change);
    await frames();
    await frames();
    expect(takeCanvasDrawLog()).toHaveLength(paints);
  });

  it('once per frame for many changes in one frame', async () => {
    act(() => {
      for (let i = 0; i < 20; i++) useCardStore.getState().updateMd('a', `甲${i}`);
      useCameraStore.setState({ x: 9 });
    });
    await frames();
    expect(takeCanvasDrawLog()).toHaveLength(1);
  });
});

describe('far cards at a steady zoom', () => {
  const zoom = 0.1001;
  // The surface is a pair of stacked canvases; a pan shows the other one.
  const layers = () => [...document.querySelectorAll('canvas')];
  const surface = () => layers().find((canvas) => canvas.style.visibility !== 'hidden')!;
  const recorded = () => layers().flatMap((canvas) => contexts.get(canvas) ?? []);
  const main = () => ({
    named: (name: string) => recorded().flatMap((ctx) => ctx.named(name)),
    texts: () => recorded().flatMap((ctx) => ctx.texts()),
    forget: () => recorded().forEach((ctx) => (ctx.calls.length = 0)),
  });
  const sheetTexts = () =>
    [...contexts].filter(([canvas]) => !layers().includes(canvas)).flatMap(([, ctx]) => ctx.texts());
  const copies = () => main().named('drawImage');
  const step = async (change: () => void) => {
    main().forget();
    act(change);
    await frames();
  };
  const pan = (x: number) => step(() => useCameraStore.setState({ x, zoom }));
  /** A new zoom, and the frames until the surface is idle again. */
  const settleAt = async (x: number) => {
    await pan(x);
    do await frames();
    while (takeCanvasDrawLog().length > 0);
  };

  it('stand in scaled while the zoom moves, then are painted once more at the zoom where it stops', async () => {
    takeCanvasDrawLog();
    main().forget();
    act(() => useCameraStore.setState({ zoom }));
    await frames();
    await frames();
    // two paints: bitmaps made at the nearest rung of the zoom ladder (1.4 ** -7) scaled to the boxes, then
    // bitmaps at this zoom on whole pixels
    expect(takeCanvasDrawLog()).toHaveLength(2);
    const rung = 1.4 ** -7;
    const [a, c, ...exact] = copies();
    expect(a!.args[7]).toBeCloseTo((Math.ceil(480 * rung) * zoom) / rung, 6);
    expect(c!.args[5]).toBeCloseTo(600 * zoom, 6);
    expect(exact.map((copy) => copy.args.slice(5, 8))).toEqual([
      [0, 0, Math.ceil(480 * zoom)],
      [Math.round(600 * zoom), 0, Math.ceil(480 * zoom)],
    ]);
    await frames();
    expect(takeCanvasDrawLog()).toHaveLength(0);
  });

  it('while the zoom moves, make a few bitmaps a paint: older ones of a nearby zoom stand in, else the body alone', async () => {
    cleanup();
    const ids = Array.from({ length: 50 }, (_, i) => `g${i}`);
    act(() =>
      useCardStore.getState().hydrate(
        ids.map((id) => makeCard(id, `卡${id}`)),
        ids.map((id, i) => makePlacement(id, (i % 10) * 520, Math.floor(i / 10) * 360)),
      ),
    );
    showSets(ids);
    render(<CanvasLayer size={SIZE} />);
    const paintAt = async (zoom: number) => {
      const before = sheetTexts().length;
      main().forget();
      act(() => useCameraStore.setState({ x: 0, y: 0, zoom }));
      await frames();
      expect(takeCanvasDrawLog()).toHaveLength(2);
      return {
        made: sheetTexts().length - before,
        copies: copies().length,
        bodies: main().named('fillRect').length,
        texts: main().texts().length,
      };
    };
    // Each step paints twice: while the zoom moves, then once more at the zoom where it rests, with all 50 made.
    // No bitmap yet: 40 are made, the other 10 cards show their body alone.
    expect(await paintAt(0.1001)).toEqual({ made: 40 + 50, copies: 40 + 50, bodies: 10, texts: 0 });
    // The next rung: 40 new bitmaps, and those made where the zoom rested stand in for the other 10.
    expect(await paintAt(0.12)).toEqual({ made: 40 + 50, copies: 50 + 50, bodies: 0, texts: 0 });
  });

  it('move the last paint on a pan and paint only the strip it uncovers, on whole pixels', async () => {
    await settleAt(0);
    const shown = surface();
    await pan(3.3);
    const [moved, ...rest] = copies();
    expect(moved!.args).toEqual([shown, 3, 0]);
    expect(surface()).not.toBe(shown);
    expect(
      main()
        .named('clearRect')
        .map((c) => c.args),
    ).toEqual([
      [0, 0, 3, 800],
      // the band along the edge the picture moves out of
      [1276, 0, 4, 800],
    ]);
    // Only 'a' touches the strip; it is painted from its kept bitmap.
    expect(rest.map((c) => c.args[5])).toEqual([3]);
    expect(main().texts()).toEqual([]);
    const next = surface();
    await pan(-2.6);
    expect(copies()[0]!.args).toEqual([next, -6, 0]);
    expect(surface()).toBe(shown);
  });

  it('paint only the boxes of cards whose outline changed, on whole pixels, where they are or after a pan', async () => {
    await settleAt(0);
    const shown = surface();
    await step(() => useSelectionStore.getState().set(['c']));
    // 'c' spans 60.06 to 108.11 across and 0 to 32.03 down; its outline reaches 4 px further.
    expect(copies().some((c) => layers().includes(c.args[0] as HTMLCanvasElement))).toBe(false);
    expect(surface()).toBe(shown);
    expect(
      main()
        .named('clearRect')
        .map((c) => c.args),
    ).toEqual([[56, 0, 57, 37]]);
    expect(main().named('strokeRect')).toHaveLength(1);
    await step(() => {
      useCameraStore.setState({ x: 3.3, zoom });
      useSelectionStore.getState().set([]);
    });
    expect(copies()[0]!.args).toEqual([shown, 3, 0]);
    expect(
      main()
        .named('clearRect')
        .map((c) => c.args),
    ).toEqual([
      [0, 0, 3, 800],
      [1276, 0, 4, 800],
      [59, 0, 57, 37],
    ]);
    expect(main().named('strokeRect')).toHaveLength(0);
  });

  it('are painted once into kept bitmaps and copied whenever they are painted again, until one changes', async () => {
    const before = sheetTexts().length;
    await settleAt(0);
    // once at the ladder's rung while the zoom moved, once at the zoom where it stopped
    expect(sheetTexts().slice(before).sort()).toEqual(['丙', '丙', '甲', '甲']);
    const made = sheetTexts().length;
    // Selecting 'c' paints it again, then selecting 'a' instead paints both.
    for (const [id, painted] of [
      ['c', [Math.round(600 * zoom)]],
      ['a', [0, Math.round(600 * zoom)]],
    ] as const) {
      await step(() => useSelectionStore.getState().set([id]));
      expect(main().texts()).toEqual([]);
      expect(copies().map((c) => c.args[5])).toEqual(painted);
      expect(sheetTexts()).toHaveLength(made);
    }
    await step(() => useCardStore.getState().updateMd('c', '丁'));
    expect(sheetTexts().slice(made)).toEqual(['丁']);
    expect(copies()).toHaveLength(2);
  });

  it('get their bitmaps made between frames while listed just off the surface, so a pan only copies them', async () => {
    cleanup();
    const before = sheetTexts().length;
    act(() => useCardStore.getState().movePlacement('b', 13_000, 0));
    showSets(['a', 'b', 'c']);
    render(<CanvasLayer size={SIZE} />);
    await settleAt(0);
    // 'b' starts 1301 px across, past the right edge.
    act(() => void driver.idle());
    const ahead = sheetTexts().slice(before);
    expect(ahead.filter((text) => text === '乙')).toHaveLength(1);
    await pan(-40);
    expect(main().texts()).toEqual([]);
    expect(sheetTexts().slice(before)).toEqual(ahead);
    expect(copies().map((c) => c.args[5])).toContain(1261);
  });

  /** 400 cards past the right edge, more than one paint may make bitmaps for, on a settled surface. */
  const showManyPastTheEdge = async () => {
    cleanup();
    const ids = Array.from({ length: 400 }, (_, i) => `m${i}`);
    act(() =>
      useCardStore.getState().hydrate(
        ids.map((id) => makeCard(id, `卡${id}`)),
        ids.map((id, i) => makePlacement(id, 13_000 + (i % 20) * 520, Math.floor(i / 20) * 360)),
      ),
    );
    showSets(ids);
    render(<CanvasLayer size={SIZE} />);
    await settleAt(0);
    return ids;
  };

  it('uncovered faster than their bitmaps can be made, show their bodies, then fill in only those boxes', async () => {
    const ids = await showManyPastTheEdge();
    const before = sheetTexts().length;
    // A long move in one frame, as a slow machine's frame makes: 1,000 px of 1,280 uncovered at once.
    await step(() => useCameraStore.setState({ x: -1000, zoom }));
    const [first] = takeCanvasDrawLog();
    expect(first).toBeDefined();
    const made = sheetTexts().length - before;
    expect(made).toBeGreaterThan(0);
    expect(made).toBeLessThan(380);
    main().forget();
    do await frames();
    while (takeCanvasDrawLog().length > 0);
    // The rest were painted where they are, never the whole surface again.
    const cleared = main()
      .named('clearRect')
      .map((c) => c.args);
    expect(cleared.length).toBeGreaterThan(0);
    expect(cleared).not.toContainEqual([0, 0, 1280, 800]);
    const onScreen = ids.filter((_, i) => 13_000 + (i % 20) * 520 < 22_800);
    expect(new Set(sheetTexts().slice(before))).toEqual(new Set(onScreen.map((id) => `卡${id}`)));
  });

  it('left to their bodies by a paint, get their bitmaps between frames for the next paint to copy', async () => {
    await showManyPastTheEdge();
    act(() => {
      useCameraStore.setState({ x: -1000, zoom });
      driver.step();
    });
    const paintMade = sheetTexts().length;
    act(() => {
      while (driver.idle());
    });
    const idleMade = sheetTexts().length;
    expect(idleMade).toBeGreaterThan(paintMade);
    await frames();
    expect(sheetTexts()).toHaveLength(idleMade);
    expect(main().texts()).toEqual([]);
  });

  it('paint whole when a card listed late lies in the part a pan would move', async () => {
    cleanup();
    showSets(['a']);
    render(<CanvasLayer size={SIZE} />);
    await frames();
    await pan(0);
    await pan(2);
    expect(main().texts()).toEqual([]);
    main().forget();
    act(() => {
      showSets(VISIBLE);
      useCameraStore.setState({ x: 4, zoom });
    });
    await frames();
    expect(copies().some((c) => layers().includes(c.args[0] as HTMLCanvasElement))).toBe(false);
    expect(
      main()
        .named('clearRect')
        .map((c) => c.args),
    ).toEqual([[0, 0, 1280, 800]]);
  });
});

describe('a surface with nothing to show', () => {
  it('is cleared once and hidden, then left untouched while the camera moves, until a card comes into view', async () => {
    cleanup();
    showSets([]);
    render(<CanvasLayer size={SIZE} />);
    await frames();
    const main = contexts.get(document.querySelector('canvas')!)!;
    const shown = () => [...document.querySelectorAll('canvas')].filter((c) => c.style.visibility !== 'hidden');
    expect(main.named('clearRect').map((c) => c.args)).toEqual([[0, 0, 1280, 800]]);
    expect(shown()).toHaveLength(0);
    for (const x of [3, 7, 12]) {
      main.calls.length = 0;
      act(() => useCameraStore.setState({ x }));
      await frames();
      expect(main.calls).toEqual([]);
    }
    act(() => showSets(VISIBLE));
    await frames();
    expect(main.named('clearRect').map((c) => c.args)).toEqual([[0, 0, 1280, 800]]);
    expect(main.named('drawImage').length + main.named('fillRect').length).toBeGreaterThan(0);
    expect(shown()).toEqual([document.querySelector('canvas')]);
  });

  it('stays untouched while every card in view is live, selected ones too', async () => {
    cleanup();
    useCameraStore.setState({ zoom: 1 });
    showSets(VISIBLE, new Set(VISIBLE));
    render(<CanvasLayer size={SIZE} />);
    // until the fade to live cards is over
    do await frames();
    while (takeCanvasDrawLog().length > 0);
    const main = contexts.get(document.querySelector('canvas')!)!;
    main.calls.length = 0;
    act(() => {
      useSelectionStore.getState().set(VISIBLE);
      showSets(VISIBLE, new Set(VISIBLE));
    });
    await frames();
    expect(main.calls).toEqual([]);
  });
});

describe('the dimming while a card is edited', () => {
  const dimFills = (ctx: RecordingContext) =>
    ctx.named('fillRect').filter((c) => c.composite === 'destination-in' && c.fillStyle === 'rgba(0, 0, 0, 0.55)');

  it('is the elements’ opacity while it fades, then drawn by the surface itself, and undone for the fade out', async () => {
    cleanup();
    const layer = (focusMode: boolean) => <CanvasLayer size={SIZE} focusMode={focusMode} />;
    const { rerender } = render(layer(false));
    await frames();
    const [main, spare] = [...document.querySelectorAll('canvas')];
    const ctx = contexts.get(main!)!;
    const looks = () => [main, spare].map((c) => [c!.style.opacity, c!.style.transition]);

    act(() => rerender(layer(true)));
    expect(looks()).toEqual(Array(2).fill(['0.55', 'opacity 240ms ease 350ms']));
    ctx.calls.length = 0;
    act(() => useCardStore.getState().updateMd('a', '甲乙'));
    await frames();
    expect(ctx.named('clearRect').length).toBeGreaterThan(0);
    expect(dimFills(ctx)).toEqual([]);

    ctx.calls.length = 0;
    // The test's document runs no transitions: the end of the fade is announced by hand.
    act(() => main!.dispatchEvent(Object.assign(new Event('transitionend'), { propertyName: 'opacity' })));
    await frames();
    // The whole picture once, last, in the frame the elements turn opaque.
    expect(dimFills(ctx).map((c) => c.args)).toEqual([[0, 0, 1280, 800]]);
    expect(ctx.calls.at(-1)?.name).toBe('fillRect');
    expect(looks()).toEqual(Array(2).fill(['1', 'none']));

    ctx.calls.length = 0;
    act(() => useCardStore.getState().updateMd('a', '甲乙丙'));
    await frames();
    expect(dimFills(ctx)).toHaveLength(1);

    ctx.calls.length = 0;
    act(() => rerender(layer(false)));
    // Painted undimmed at once, under the elements' opacity, which then fades out.
    expect(ctx.named('clearRect').length).toBeGreaterThan(0);
    expect(dimFills(ctx)).toEqual([]);
    expect(looks()).toEqual(Array(2).fill(['1', 'opacity 180ms ease']));
  });
});
