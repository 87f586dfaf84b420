import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { newCardMd, useCardStore, useLinkStore } from '../../store';
import { useThemeStore, useUiStore } from '../../session';
import { makeCard, makeLink, makePlacement, resetStores } from '../../store/testFixtures';
import { LIGHT } from '../../card';
import { useCameraStore } from '../cameraStore';
import { drawCanvasLayer } from './drawCanvasLayer';
import { createFrameState } from '../frameState';
import { readPaintSources } from './paintSources';
import { drawFullLook } from './fullLook';
import { drawLinks } from './paintLinks';
import { installRecordingPath, RecordingContext, RecordingPath, recordingContext } from './recordingContext';
import { drawCardWayfinding } from './wayfinding';

beforeAll(installRecordingPath);
beforeEach(() => {
  resetStores();
  useUiStore.setState({ fullCardZoom: 0.5, sourcePaneH: 360, tagFilter: null });
});

const box = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });
/** A first paint on a fresh page, of the stores as they are now. */
const freshPaint = () => ({ ...createFrameState(), sources: readPaintSources(), time: 0, clock: () => 0 });
const fills = (ctx: RecordingContext, colour: string) => ctx.named('fillRect').filter((c) => c.fillStyle === colour);

describe('full look', () => {
  it('paints the first line of a card without title or panes 61 px below its top (43 + 18)', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('a', '第一行\n第二行'), false, box(100, 50, 480, 320), 1, 360);
    const [first, second] = ctx.named('fillText');
    // baseline = top + ⌊(30.6 − ascent − descent) / 2⌋ + ascent, with a 17-px font, as page engines place it
    expect(RecordingContext.screen(first!)).toEqual([122, expect.closeTo(50 + 61 + 5 + 15.3, 6)]);
    // two paragraphs: one line height plus the paragraph gap apart
    expect(RecordingContext.screen(second!)[1] - RecordingContext.screen(first!)[1]).toBeCloseTo(30.6 + 22.1, 6);
  });

  it('scales every length by the zoom about the card corner', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('a', '第一行'), false, box(10, 20, 240, 160), 0.5, 360);
    expect(RecordingContext.screen(ctx.named('fillText')[0]!)).toEqual([21, expect.closeTo(20 + 0.5 * 81.3, 6)]);
  });

  it('numbers numbered items and moves their text past the number', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('a', '1. 甲\n5. 乙'), false, box(0, 0, 480, 320), 1, 360);
    expect(ctx.texts()).toEqual(['1.', '甲', '2.', '乙']);
    const [mark, text] = ctx.named('fillText');
    expect(mark!.args[1]).toBe(22);
    expect(text!.args[1]).toBe(22 + 22); // max(22, width of "1." + 4)
  });

  it('splits a question card into notes, a question pane of the remembered height and answered rows', () => {
    useCardStore.getState().hydrate([makeCard('abcdef', '# 答案卡')], []);
    const ctx = recordingContext();
    const md = '# 問題集\n說明\n- [?] 甲 [[abcdef]]\n- [?] 乙';
    drawFullLook(ctx, readPaintSources(), makeCard('q', md), false, box(0, 0, 480, 320), 1, 200);
    // header 31 + title cell 63.2; body 289: pane 200, notes 289 − 63.2 − 200 = 25.8 above it
    const pane = fills(ctx, LIGHT.qaBg)[0]!;
    expect(pane.args).toEqual([0, expect.closeTo(31 + 63.2 + 25.8, 6), 480, 200]);
    expect(ctx.texts()).toEqual(expect.arrayContaining(['問題集', '問題', '1 / 2', '甲', '乙', '答案卡']));
    // the first question's mark sits at the list top (pane top + 44), its row background is answered
    const marks = ctx.named('arc');
    expect(marks[0]!.args.slice(0, 2)).toEqual([34, expect.closeTo(120 + 44 + 13, 6)]);
    expect(ctx.named('fill').some((c) => c.fillStyle === LIGHT.qaRowBg)).toBe(true);
    // the notes line does not fit the 25.8 px left above the pane, and references are chips, not text
    expect(ctx.texts()).not.toContain('說明');
    expect(ctx.texts()).not.toContain('[[abcdef]]');
  });

  it('gives the open source pane of a new card what the body leaves under the empty title', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('n', newCardMd()), false, box(0, 0, 480, 320), 1, 360);
    // no title cell for an empty heading: notes start at 31 + 17 = 48; the pane takes 289 − 17 − 1 = 271
    expect(fills(ctx, LIGHT.srcPaper)[0]!.args).toEqual([0, 49, 480, 271]);
    expect(ctx.texts()).toEqual(['原文']);
    expect(ctx.named('stroke')).toHaveLength(1);
  });

  it('paints a collapsed card as its title in a 42-px strip, at 8 px when 14 × zoom is smaller', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('c', '# 收起的卡'), true, box(0, 0, 240, 21), 0.5, 360);
    const [title] = ctx.named('fillText');
    expect(title!.args).toEqual(['收起的卡', 8, 10.5]);
    expect(title!.font).toMatch(/ 8px /);
  });

  it('leaves out text too small to read but still paints the separators', () => {
    const ctx = recordingContext();
    drawFullLook(ctx, readPaintSources(), makeCard('t', '# 標題\n- 一\n- 二'), false, box(0, 0, 96, 64), 0.2, 360);
    expect(ctx.texts()).toEqual([]);
    expect(fills(ctx, LIGHT.border)).toHaveLength(1);
  });
});

describe('wayfinding look', () => {
  const card = () => makeCard('w', '# 標題\n' + '內文很多字。'.repeat(20));
  it.each([
    [36, 0],
    [40, 1 / 3],
    [48, 1],
  ])('a card %s px wide paints its content at opacity %s', (w, alpha) => {
    const ctx = recordingContext();
    drawCardWayfinding(ctx, readPaintSources(), card(), box(0, 0, w, 200), 0.3, 31, 360, 1, false, null);
    const painted = ctx.calls.filter((c) => c.name === 'fillText' || c.name === 'fill');
    if (alpha === 0) expect(painted).toEqual([]);
    else expect(painted.every((c) => Math.abs(c.alpha - alpha) < 1e-9)).toBe(true);
  });

  it.each([
    [0.06, false],
    [0.07, true],
  ])('at zoom %s greeked bars are painted: %s', (zoom, shown) => {
    const ctx = recordingContext();
    drawCardWayfinding(
      ctx,
      readPaintSources(),
      card(),
      box(0, 0, 480 * zoom * 10, 320 * zoom * 10),
      zoom,
      31,
      360,
      1,
      false,
      null,
    );
    expect(ctx.named('fill').some((c) => c.fillStyle === LIGHT.greekBar)).toBe(shown);
  });

  it.each([
    [100, 60, []],
    [110, 44, ['草稿', '2']],
  ])('a %s × %s px card shows its badges: %j', (w, h, badges) => {
    useLinkStore.getState().hydrate([makeLink('l1', 'x', 'd'), makeLink('l2', 'y', 'd')]);
    const draft = makeCard('d', '# 草\n<details open data-tavik="source">\n<summary>原文</summary>\n\n</details>');
    const ctx = recordingContext();
    drawCardWayfinding(ctx, readPaintSources(), draft, box(0, 0, w, h), 0.2, 31, 360, 1, false, null);
    expect(ctx.texts().filter((t) => t === '草稿' || t === '2')).toEqual(badges);
    // the backlink badge draws its mark before the count
    expect(ctx.named('stroke')).toHaveLength(badges.length > 0 ? 1 : 0);
  });

  it('keeps the title at 10 screen px below the floor zoom and scales it from the reference size above', () => {
    const low = recordingContext();
    drawCardWayfinding(low, readPaintSources(), card(), box(0, 0, 96, 64), 0.2, 31, 360, 1, false, null);
    expect(low.named('fillText')[0]!.font).toMatch(/^700 10px /);
    const high = recordingContext();
    drawCardWayfinding(high, readPaintSources(), card(), box(0, 0, 192, 128), 0.4, 31, 360, 1, false, null);
    const title = high.named('fillText')[0]!;
    expect(title.font).toMatch(/^700 17px /);
    expect(title.transform[0]).toBeCloseTo(0.8);
  });

  it('centres a collapsed card title on one line', () => {
    const ctx = recordingContext();
    drawCardWayfinding(ctx, readPaintSources(), card(), box(0, 0, 144, 12.6), 0.3, 31, 360, 1, true, null);
    expect(ctx.named('fillText').map((c) => c.args[1])).toEqual([72]);
  });
});

describe('one snapshot per paint', () => {
  afterEach(() => useThemeStore.setState({ resolved: 'light' }));

  it('paints the answers, backlinks, title size and colours of its snapshot, not what the stores hold since', () => {
    useCardStore.getState().hydrate([makeCard('abcdef', '# 舊答案')], []);
    useLinkStore.getState().hydrate([makeLink('l1', 'x', 'w')]);
    const taken = readPaintSources();
    useCardStore.getState().hydrate([makeCard('abcdef', '# 新答案')], []);
    useLinkStore.getState().hydrate(['l1', 'l2', 'l3'].map((id) => makeLink(id, `from-${id}`, 'w')));
    useUiStore.setState({ fullCardZoom: 1 });
    useThemeStore.setState({ resolved: 'dark' });
    const card = makeCard('w', '# 標題\n- [?] 問 [[abcdef]]');

    const full = recordingContext();
    drawFullLook(full, taken, card, false, box(0, 0, 480, 320), 1, 200);
    expect(full.texts()).toContain('舊答案');
    expect(full.texts()).not.toContain('新答案');
    expect(full.named('fillText').find((c) => c.args[0] === '標題')!.fillStyle).toBe(LIGHT.text);

    const wayfinding = recordingContext();
    drawCardWayfinding(wayfinding, taken, card, box(0, 0, 192, 128), 0.4, 31, 360, 1, false, null);
    const title = wayfinding.named('fillText').find((c) => c.args[0] === '標題')!;
    expect(title.font).toMatch(/^700 17px /);
    expect(title.fillStyle).toBe(LIGHT.text);
    expect(wayfinding.texts()).toContain('1');
    expect(wayfinding.texts()).not.toContain('3');
  });
});

describe('painted links', () => {
  beforeEach(() => {
    useCardStore
      .getState()
      .hydrate(
        [makeCard('a'), makeCard('b')],
        [makePlacement('a', 0, 0, 480, 320), makePlacement('b', 1000, 0, 480, 320)],
      );
    useLinkStore.getState().hydrate([makeLink('ab', 'a', 'b')]);
  });

  const paint = (zoom: number, arrowOpacity = 0) => {
    const ctx = recordingContext();
    const drawn = drawLinks(ctx, readPaintSources(), ['a', 'b'], { x: 0, y: 0, zoom }, 1280, 800, arrowOpacity);
    const stroke = ctx.named('stroke')[0]!;
    const path = stroke.args[0] as RecordingPath;
    const arrows = ctx.named('fill');
    return { drawn, width: stroke.lineWidth, ops: path.ops.map((o) => o.name), arrows, arrowAlpha: arrows[0]?.alpha };
  };

  it.each([
    // zoom, width, curved, arrows
    [1, 1.6, true, true],
    [0.32, 0.6, true, true],
    [0.3, 0.6, true, false],
    [0.1, 0.6, false, false],
  ])('at zoom %s a link is %s px wide, curved %s, with arrows %s', (zoom, width, curved, arrows) => {
    const r = paint(zoom);
    expect(r.drawn).toBe(1); // listed under both ends, drawn once
    expect(r.width).toBeCloseTo(width);
    expect(r.ops).toEqual(['moveTo', curved ? 'bezierCurveTo' : 'lineTo']);
    expect(r.arrows.length > 0).toBe(arrows);
  });

  it('shows arrows at the fade opacity during a cross-fade', () => {
    expect(paint(0.1, 0.4).arrowAlpha).toBeCloseTo(0.4);
  });

  it.each([
    ['a part it crosses', { x: 700, y: 150, w: 10, h: 10 }, 1],
    ['a part beside it, within its stroke reach', { x: 700, y: 180, w: 10, h: 10 }, 1],
    ['a part far below it', { x: 700, y: 600, w: 10, h: 10 }, 0],
  ])('with parts to paint, draws a link only where it reaches one: %s', (_name, part, drawn) => {
    expect(
      drawLinks(recordingContext(), readPaintSources(), ['a', 'b'], { x: 0, y: 0, zoom: 1 }, 1280, 800, 0, [part]),
    ).toBe(drawn);
  });

  it('skips a link whose end card is gone', () => {
    useCardStore.getState().removeCard('b');
    const ctx = recordingContext();
    expect(drawLinks(ctx, readPaintSources(), ['a'], { x: 0, y: 0, zoom: 1 }, 1280, 800)).toBe(0);
  });
});

describe('drawing surface', () => {
  function surface() {
    const ctx = recordingContext();
    const canvas = { width: 0, height: 0, style: {}, getContext: () => ctx } as unknown as HTMLCanvasElement;
    return { ctx, canvas };
  }

  it('paints a collapsed card 42 px high and sizes the backing store by the device pixel ratio', () => {
    useCardStore
      .getState()
      .hydrate([makeCard('c', '# 收')], [{ ...makePlacement('c', 10, 10, 480, 320), collapsed: true }]);
    useCameraStore.setState({ x: 0, y: 0, zoom: 0.2 });
    const { ctx, canvas } = surface();
    (globalThis as { devicePixelRatio?: number }).devicePixelRatio = 1.5;
    try {
      drawCanvasLayer(freshPaint(), canvas, { allIds: ['c'], liveIds: new Set(), size: { w: 1001, h: 600 } });
    } finally {
      delete (globalThis as { devicePixelRatio?: number }).devicePixelRatio;
    }
    expect([canvas.width, canvas.height]).toEqual([1502, 900]);
    expect(fills(ctx, LIGHT.cardFill)[0]!.args).toEqual([2, 2, 96, expect.closeTo(8.4, 9)]);
  });

  it('paints or skips cards of unusual content without letting an error escape', () => {
    const huge = makeCard('h', 'x'.repeat(100_000) + '\n' + '一段文字\n'.repeat(100_000));
    const hub = makeCard('hub', '# 中心');
    const others = Array.from({ length: 10_000 }, (_, i) => makeCard(`o${i}`));
    useCardStore
      .getState()
      .hydrate(
        [huge, hub, makeCard('bad', '甲', { metadata: { color: 'not a colour' } }), makeCard('nan', '乙'), ...others],
        [
          makePlacement('h', 0, 0, 480, 320),
          makePlacement('bad', 600, 0, 480, 320),
          makePlacement('hub', 0, 400, 480, 320),
          { ...makePlacement('nan', 0, 0), x: Number.NaN, width: Infinity },
          ...others.map((c, i) => makePlacement(c.id, (i % 100) * 10, 800 + Math.floor(i / 100) * 10, 8, 8)),
        ],
      );
    useLinkStore.getState().hydrate(others.map((c) => makeLink(`l-${c.id}`, c.id, 'hub')));
    useCameraStore.setState({ x: 0, y: 0, zoom: 0.1 });
    const { ctx, canvas } = surface();
    const allIds = ['bad', 'h', 'hub', 'nan', ...others.map((c) => c.id)];
    expect(() =>
      drawCanvasLayer(freshPaint(), canvas, { allIds, liveIds: new Set(), size: { w: 1280, h: 800 } }),
    ).not.toThrow();
    // an unreadable colour is the plain card fill, as on a live card; the card without a box is skipped
    expect(fills(ctx, LIGHT.cardFill)).toHaveLength(3 + others.length);
    // the ten thousand links into one card are painted in one stroke
    expect(ctx.named('stroke')).toHaveLength(1);
    expect((ctx.named('stroke')[0]!.args[0] as RecordingPath).ops).toHaveLength(2 * others.length);
  });
});
