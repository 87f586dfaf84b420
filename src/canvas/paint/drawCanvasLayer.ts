// One paint of the board's drawing surface: links while live cards are not ready, then every visible
// card that is not live, in the full look, the wayfinding look or a blend of both during a tier fade.

import { noteStatus, cardBgFill } from '../../card';
import { drawLinks, linksCross } from './paintLinks';
import { isCollapsed, type Card, type Placement } from '../../store';
import { extractCardTags } from '../../tag';
import { highTierAt, noteCanvasDrawMs, tierFadeProgress, type TierState } from '../tiers';
import { COLLAPSED_H, drawFullLook, type ScreenBox } from './fullLook';
import { lookupIn } from './lookup';
import { cardHeaderH } from './typography';
import { HIDE_BELOW_W, drawCardWayfinding } from './wayfinding';
import { NEW_BITMAPS_PER_PAINT, beginBitmapPaint, keptCardBitmap, makeCardBitmap, mayMakeBitmap } from './cardBitmaps';
import type { PainterState } from './painterState';
import type { PaintSources } from './paintSources';
import {
  OUTLINE_REACH,
  mergeRegions,
  moveFrame,
  outlineRegion,
  overlaps,
  scrollBetween,
  snapCamera,
  type PaintedFrame,
  type Scroll,
} from './scrollPaint';
import type { Camera } from '../camera';
import { itemAt } from '../../lib';
import { inStackingOrder } from '../interaction/geometry';

export interface CanvasLayerInput {
  readonly allIds: readonly string[];
  readonly liveIds: ReadonlySet<string>;
  readonly size: { readonly w: number; readonly h: number };
}

/** One paint: the state kept between paints, the one snapshot of the stores it reads, and the frame's time. */
export interface PaintFrame {
  readonly painter: PainterState;
  readonly tiers: TierState;
  readonly sources: PaintSources;
  readonly time: number;
  /** The frame loop's clock, which bounds the time spent making bitmaps. */
  readonly clock: () => number;
}

export const FILTERED_ALPHA = 0.18;
export const CONTENT_MIN_ZOOM = 0.2;

export function devicePixelRatioOf(): number {
  const ratio = globalThis.devicePixelRatio;
  return typeof ratio === 'number' && ratio > 0 ? ratio : 1;
}

/** Sizes the backing store only when it differs, since resizing clears it; answers whether it did. */
export function sizeBackingStore(canvas: HTMLCanvasElement, w: number, h: number, dpr: number): boolean {
  const bw = Math.ceil(w * dpr);
  const bh = Math.ceil(h * dpr);
  const resized = canvas.width !== bw || canvas.height !== bh;
  if (canvas.width !== bw) canvas.width = bw;
  if (canvas.height !== bh) canvas.height = bh;
  return resized;
}

function sourcePaneHOf(metadata: { readonly sourcePaneH?: unknown }, fallback: number): number {
  return typeof metadata.sourcePaneH === 'number' && Number.isFinite(metadata.sourcePaneH)
    ? metadata.sourcePaneH
    : fallback;
}

/** Rungs of the zoom ladder whose bitmaps stand in while the zoom moves: each is scaled by at most ±17 %. */
const ZOOM_STEP = 1.4;

export function zoomStep(zoom: number): number {
  return ZOOM_STEP ** Math.round(Math.log(zoom) / Math.log(ZOOM_STEP));
}

/** While the zoom moves, a card's bitmap from a rung this far off still stands in until its own is made. */
const STAND_IN_REACH = ZOOM_STEP ** 2;
/** New bitmaps per paint while the zoom moves: a sweep then spreads their making over its frames. */
const MOVING_BITMAPS_PER_PAINT = 40;

/** A visible card that is not live, with what its paint needs. */
interface Shown {
  readonly id: string;
  readonly card: Card | undefined;
  readonly box: ScreenBox;
  readonly collapsed: boolean;
  readonly opacity: number;
  readonly draft: boolean;
  readonly fill: string;
  readonly wayfinding: boolean;
  /** What else its kept bitmap depends on; null when it is painted directly. */
  readonly bitmapKey: string | null;
}

/** A card's box on the surface under a camera. */
function screenBoxAt(placement: Placement, cam: Camera): ScreenBox {
  const { zoom } = cam;
  return {
    x: placement.x * zoom + cam.x,
    y: placement.y * zoom + cam.y,
    w: placement.width * zoom,
    h: (isCollapsed(placement) ? COLLAPSED_H : placement.height) * zoom,
  };
}

/** What else every kept bitmap depends on: bitmaps made under other inputs are dropped. */
const bitmapInputs = (dpr: number, sources: PaintSources) => [
  dpr,
  sources.palette,
  sources.fullCardZoom,
  sources.sourcePaneH,
];

/**
 * The time a paint may spend making bitmaps. Counted in bitmaps alone, the budget costs more the slower the
 * machine is, while a slower machine's longer frames move a pan further and uncover more cards: each slow
 * frame would make the next one slower still. Past it, a card shows its body until a later paint makes it.
 */
export const MAKE_MS = 6;

/** What the cards of one paint are described and painted with. */
interface PaintLook {
  readonly zoom: number;
  readonly dpr: number;
  readonly weight: number;
  readonly fading: boolean;
  readonly paintContent: boolean;
  /** The zoom bitmaps are made at. */
  readonly bitmapZoom: number;
  readonly sources: PaintSources;
}

/** The look of a paint in the full look at a zoom held still, bitmaps made at that zoom. */
function steadyLook(sources: PaintSources, zoom: number, dpr: number): PaintLook {
  return {
    zoom,
    dpr,
    weight: 1,
    fading: false,
    paintContent: true,
    bitmapZoom: zoom,
    sources,
  };
}

function describeCard(
  look: PaintLook,
  id: string,
  placement: Placement,
  box: ScreenBox,
  card: Card | undefined,
): Shown {
  const { weight, sources } = look;
  const { tagFilter, palette } = sources;
  const collapsed = isCollapsed(placement);
  const opacity = tagFilter !== null && card && !extractCardTags(card).includes(tagFilter) ? FILTERED_ALPHA : 1;
  const draft = !!card && noteStatus(card.md) === 'draft';
  const colour = card?.metadata.color;
  const wayfinding = look.paintContent && !!card && (weight === 1 || (collapsed && weight > 0));
  const kept =
    !look.fading && wayfinding && opacity === 1 && Math.min(box.w, placement.width * look.bitmapZoom) > HIDE_BELOW_W;
  return {
    id,
    card,
    box,
    collapsed,
    opacity,
    draft,
    fill: draft && !colour ? palette.draftPaper : cardBgFill(colour, palette, sources.forcedColours),
    wayfinding,
    bitmapKey: kept
      ? `${placement.width}|${placement.height}|${collapsed}|${sources.inboundCountByCardId.get(id) ?? 0}`
      : null,
  };
}

/** The body alone: fill, border and (in the wayfinding look) the content, at the box's place. */
function paintBody(look: PaintLook, target: CanvasRenderingContext2D, item: Shown, at: ScreenBox, atZoom = look.zoom) {
  target.fillStyle = item.fill;
  target.fillRect(at.x, at.y, at.w, at.h);
  if (at.w > 3 && at.h > 3 && !item.draft) {
    target.strokeStyle = look.sources.palette.cardStroke;
    target.lineWidth = 1;
    target.strokeRect(at.x + 0.5, at.y + 0.5, at.w - 1, at.h - 1);
  }
  const card = item.card;
  if (item.wayfinding && card) {
    const paneH = sourcePaneHOf(card.metadata, look.sources.sourcePaneH);
    drawCardWayfinding(
      target,
      look.sources,
      card,
      at,
      atZoom,
      cardHeaderH(card),
      paneH,
      look.dpr,
      item.collapsed,
      null,
    );
  }
}

/** Makes the item's bitmap at the look's bitmap zoom, its box scaled by `scale` from it. */
function makeBitmapOf(painter: PainterState, look: PaintLook, item: Shown, scale: number): void {
  const bw = item.box.w / scale;
  const bh = item.box.h / scale;
  const { dpr, bitmapZoom } = look;
  try {
    const [w, h] = [Math.ceil(bw * dpr), Math.ceil(bh * dpr)];
    makeCardBitmap(painter.bitmaps, item.card!, item.bitmapKey!, bitmapZoom, w, h, dpr, (t, x, y) =>
      paintBody(look, t, item, { x, y, w: bw, h: bh }, bitmapZoom),
    );
  } catch (error) {
    console.warn('[canvas] card not painted', item.id, error);
  }
}

/**
 * Moves the shown picture for a pan. With a spare canvas the picture is copied into it, which is then shown in
 * its place: a canvas copied onto itself is first copied whole, at a cost of several milliseconds a frame.
 * Answers the context to paint the strips with, or null to keep painting on the shown canvas.
 */
function moveFrameInto(
  painter: PainterState,
  canvas: HTMLCanvasElement,
  shownCanvas: HTMLCanvasElement,
  spare: HTMLCanvasElement | null,
  scroll: Scroll,
  { w, h, dpr }: { w: number; h: number; dpr: number },
): CanvasRenderingContext2D | null {
  const target = spare && (shownCanvas === canvas ? spare : canvas);
  const ctx = target?.getContext('2d');
  if (!target || !ctx) {
    const own = shownCanvas.getContext('2d');
    if (own) moveFrame(own, shownCanvas, scroll, dpr);
    return null;
  }
  sizeBackingStore(target, w, h, dpr);
  ctx.globalAlpha = 1;
  moveFrame(ctx, shownCanvas, scroll, dpr);
  showOnly(target, canvas, spare);
  painter.showing.set(canvas, target);
  return ctx;
}

/** Shows `shown`, one of the pair `canvas` and `spare`, and hides the other; hides both for null. */
function showOnly(shown: HTMLCanvasElement | null, canvas: HTMLCanvasElement, spare: HTMLCanvasElement | null) {
  for (const layer of spare ? [canvas, spare] : [canvas]) {
    const visibility = layer === shown ? '' : 'hidden';
    if (layer.style.visibility !== visibility) layer.style.visibility = visibility;
  }
}

/** Bitmaps ahead of a pan are made only while the idle time left exceeds this. */
const AHEAD_MIN_MS = 1;

/**
 * Makes the missing bitmaps of listed cards, the ones on the surface that the last paint had no time for
 * (`waiting`) first, then those just off it (the visible list reaches past its edges) nearest first, while
 * `timeLeft` allows: the next paint copies them instead of making them in its frame. Only at the zoom of the last
 * paint, held still in the low tier, since only such bitmaps are copied as they are. Answers whether some are
 * still missing.
 */
export function makeBitmapsAhead(
  frame: PaintFrame,
  input: CanvasLayerInput,
  waiting: ReadonlySet<string>,
  timeLeft: () => number,
): boolean {
  const { painter, tiers, sources, time } = frame;
  const { w, h } = input.size;
  const cam = sources.camera;
  const { zoom } = cam;
  if (w === 0 || zoom !== painter.lastZoom || tierFadeProgress(tiers, time) < 1) return false;
  if (highTierAt(tiers, zoom, time, sources.fullCardZoom)) return false;
  const dpr = devicePixelRatioOf();
  const look = steadyLook(sources, zoom, dpr);
  const placementOf = lookupIn(sources.placements);
  const cardOf = lookupIn(sources.cards);
  const editing = sources.editingId;
  const missing: { item: Shown; distance: number }[] = [];
  for (const id of input.allIds) {
    const placement = placementOf(id);
    const card = cardOf(id);
    if (!placement || !card || id === editing) continue;
    const box = screenBoxAt(placement, cam);
    const distance = Math.max(-(box.x + box.w), box.x - w, -(box.y + box.h), box.y - h);
    // The other cards on the surface have theirs; cards too small for their content have none.
    if ((distance < 0 && !waiting.has(id)) || box.w <= HIDE_BELOW_W) continue;
    try {
      const item = describeCard(look, id, placement, box, card);
      if (item.bitmapKey !== null && !keptCardBitmap(painter.bitmaps, card, item.bitmapKey, zoom))
        missing.push({ item, distance });
    } catch (error) {
      console.warn('[canvas] card not painted', id, error);
    }
  }
  missing.sort((a, b) => a.distance - b.distance);
  beginBitmapPaint(painter.bitmaps, bitmapInputs(dpr, sources));
  let made = 0;
  while (made < missing.length && mayMakeBitmap(painter.bitmaps) && timeLeft() > AHEAD_MIN_MS)
    makeBitmapOf(painter, look, itemAt(missing, made++).item, 1);
  return made < missing.length;
}

/** What a paint leaves to the next one: a whole paint, or the boxes of cards it showed by their body alone. */
export interface PaintLeft {
  readonly again: boolean;
  readonly redo: readonly string[];
}

const NOTHING_LEFT: PaintLeft = { again: false, redo: [] };

/**
 * Paints the surface; answers `again` while a cross-fade runs or scaled bitmaps stood in for cards, so the
 * caller paints again next frame, and in `redo` the cards whose bitmaps this paint had no time to make, for
 * the next paint to paint in their boxes alone. With `cameraOnly` (nothing but the camera, the visible list and the selection
 * of the cards `outlined` changed since the last paint) a pan may move the last paint and paint only the strips
 * it uncovers and the boxes of those cards; with a `spare` canvas stacked on `canvas` the moved paint goes to
 * whichever of the two is hidden, which is then shown. A `dim` under 1 scales the alpha of all that is painted,
 * as that opacity of the element would.
 */
export function drawCanvasLayer(
  frame: PaintFrame,
  canvas: HTMLCanvasElement,
  input: CanvasLayerInput,
  cameraOnly = false,
  spare: HTMLCanvasElement | null = null,
  outlined: readonly string[] = [],
  dim = 1,
): PaintLeft {
  const { painter, tiers, sources, time } = frame;
  const { w, h } = input.size;
  if (w === 0) return NOTHING_LEFT;
  const shownCanvas = painter.showing.get(canvas) ?? canvas;
  let ctx = shownCanvas.getContext('2d');
  if (!ctx) return NOTHING_LEFT;
  const started = performance.now();
  const dpr = devicePixelRatioOf();
  sizeBackingStore(shownCanvas, w, h, dpr);
  ctx.globalAlpha = 1;

  const exactCam = sources.camera;
  const zoom = exactCam.zoom;
  const high = highTierAt(tiers, zoom, time, sources.fullCardZoom);
  const progress = tierFadeProgress(tiers, time);
  const fading = progress < 1;
  const weight = high ? 1 - progress : progress;
  const paintContent = weight > 0 || zoom >= CONTENT_MIN_ZOOM;
  const liveReady = high && !fading;
  const editing = sources.editingId;
  const isLive = (id: string) => (liveReady ? input.liveIds.has(id) : id === editing);

  const movable = weight === 1 && !fading;
  const cam = movable ? snapCamera(exactCam, dpr) : exactCam;
  const paintedFrame: PaintedFrame = { x: cam.x, y: cam.y, zoom, dpr, w, h, movable, ids: input.allIds };
  const before = painter.painted.get(canvas);
  painter.painted.set(canvas, paintedFrame);
  const placementOf = lookupIn(sources.placements);
  const screenBoxOf = (placement: Placement) => screenBoxAt(placement, cam);
  let scroll = cameraOnly ? scrollBetween(before, paintedFrame) : null;
  if (scroll && before && before.ids !== input.allIds) {
    // A card newly listed inside the moved part, or a link of one crossing it, was missing from the last paint.
    const listed = new Set(before.ids);
    const fresh = input.allIds.filter((id) => !listed.has(id));
    const { kept } = scroll;
    const inKept = (id: string) => {
      const placement = placementOf(id);
      return !!placement && overlaps(screenBoxOf(placement), kept, OUTLINE_REACH);
    };
    if (fresh.some(inKept) || linksCross(sources, fresh, cam, kept)) scroll = null;
  }
  // A box selection sweeping with the auto-pan changes outlines on most frames: they are painted again where
  // they are, instead of the whole surface.
  const regions: ScreenBox[] = [];
  for (const id of scroll ? outlined : []) {
    const placement = placementOf(id);
    const region = placement && !isLive(id) ? outlineRegion(screenBoxOf(placement), w, h, dpr) : null;
    if (region) regions.push(region);
  }
  const strips = scroll ? [...scroll.strips, ...mergeRegions(regions)] : null;
  const cardOf = lookupIn(sources.cards);
  const p = sources.palette;
  const drafts: ScreenBox[] = [];
  const paneHOf = (card: Card) => sourcePaneHOf(card.metadata, sources.sourcePaneH);
  // While the zoom holds still, cards' bitmaps are made at that zoom and land pixel for pixel. While it
  // moves they are made at the nearest of a ladder of zooms and scaled, a few each frame, with those of
  // nearby rungs standing in meanwhile; the surface paints once more when it stops.
  const steady = zoom === painter.lastZoom && !fading;
  painter.lastZoom = zoom;
  const bitmapZoom = steady ? zoom : zoomStep(zoom);
  const scale = zoom / bitmapZoom;
  const reach = steady ? 1 : STAND_IN_REACH;
  let scaled = false;
  const look: PaintLook = { ...steadyLook(sources, zoom, dpr), weight, fading, paintContent, bitmapZoom };
  if (!fading) {
    const budget = steady ? NEW_BITMAPS_PER_PAINT : MOVING_BITMAPS_PER_PAINT;
    beginBitmapPaint(painter.bitmaps, bitmapInputs(dpr, sources), budget);
  }
  const shown: Shown[] = [];
  let anyCard = false;
  for (const id of inStackingOrder(input.allIds, sources.zOrder)) {
    const placement = placementOf(id);
    if (!placement) continue;
    const box = screenBoxOf(placement);
    if (!(box.x < w && box.y < h && box.x + box.w > 0 && box.y + box.h > 0)) continue;
    if (isLive(id)) continue;
    anyCard = true;
    if (strips && !strips.some((strip) => overlaps(box, strip, OUTLINE_REACH))) continue;
    try {
      shown.push(describeCard(look, id, placement, box, cardOf(id)));
    } catch (error) {
      console.warn('[canvas] card not painted', id, error);
    }
  }

  const selection = sources.selectedIds;
  const hovered = sources.linkDraftFrom !== null ? sources.linkDraftHover : null;
  // Nothing to paint on a surface known blank (an empty part of the board, or only live cards in view):
  // leave it untouched, since every changed frame of the surface costs a copy of its whole backing store, and
  // hide it, since a shown one costs a copy on every frame the board around it changes.
  const paintsNothing = !anyCard && (liveReady || input.allIds.length === 0) && hovered === null;
  showOnly(paintsNothing ? null : shownCanvas, canvas, spare);
  if (paintsNothing) {
    if (!painter.blank.has(canvas)) {
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      ctx.clearRect(0, 0, w, h);
      painter.blank.add(canvas);
    }
    noteCanvasDrawMs(tiers, performance.now() - started);
    return { again: fading, redo: [] };
  }
  painter.blank.delete(canvas);
  if (scroll && strips) {
    // Unmoved, the picture stays where it is: a copy would cost as much as a paint of the whole surface.
    if (scroll.dx !== 0 || scroll.dy !== 0)
      ctx = moveFrameInto(painter, canvas, shownCanvas, spare, scroll, { w, h, dpr }) ?? ctx;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.save();
    ctx.beginPath();
    for (const strip of strips) ctx.rect(strip.x, strip.y, strip.w, strip.h);
    ctx.clip();
    for (const strip of strips) ctx.clearRect(strip.x, strip.y, strip.w, strip.h);
  } else {
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, w, h);
  }

  if (!liveReady) drawLinks(ctx, sources, input.allIds, cam, w, h, fading ? 1 - weight : 0, strips);

  // Missing bitmaps are all made before the first is copied: a sheet drawn on between copies from it would be
  // copied whole each time. Cards with nothing to stand in for them come first.
  const { bitmaps } = painter;
  const toMake = shown.filter(
    (item) => item.bitmapKey !== null && item.card && !keptCardBitmap(bitmaps, item.card, item.bitmapKey, bitmapZoom),
  );
  if (!steady) {
    const standsIn = (item: Shown) =>
      !!item.card && !!keptCardBitmap(bitmaps, item.card, item.bitmapKey!, bitmapZoom, reach);
    toMake.sort((a, b) => Number(standsIn(a)) - Number(standsIn(b)));
  }
  const makeUntil = frame.clock() + MAKE_MS;
  let made = 0;
  while (made < toMake.length && mayMakeBitmap(bitmaps) && frame.clock() <= makeUntil)
    makeBitmapOf(painter, look, itemAt(toMake, made++), scale);
  const deferred = new Set(toMake.slice(made));
  const redo: string[] = [];

  for (const item of shown) {
    const { card, box, opacity } = item;
    const outlined = box.w > 3 && box.h > 3;
    try {
      const bitmap =
        item.bitmapKey !== null && card ? keptCardBitmap(bitmaps, card, item.bitmapKey, bitmapZoom, reach) : null;
      if (bitmap && bitmap.zoom !== zoom) {
        scaled = true;
        const { sheet, x, y, w: sw, h: sh } = bitmap;
        const by = zoom / bitmap.zoom;
        ctx.drawImage(sheet, x, y, sw, sh, box.x, box.y, (sw / dpr) * by, (sh / dpr) * by);
        if (item.draft && outlined) drafts.push(box);
        continue;
      }
      if (!bitmap && item.bitmapKey !== null && (!steady || deferred.has(item))) {
        // Its bitmap is still to be made: its body alone shows for a frame or two.
        if (steady) redo.push(item.id);
        else scaled = true;
        paintBody(look, ctx, { ...item, wayfinding: false }, box);
        if (item.draft && outlined) drafts.push(box);
        continue;
      }
      if (bitmap) {
        // Whole device pixels: the bitmap lands pixel for pixel, unblurred.
        const x = Math.round(box.x * dpr) / dpr;
        const y = Math.round(box.y * dpr) / dpr;
        ctx.drawImage(bitmap.sheet, bitmap.x, bitmap.y, bitmap.w, bitmap.h, x, y, bitmap.w / dpr, bitmap.h / dpr);
        if (item.draft && outlined) drafts.push({ ...box, x, y });
        continue;
      }
      ctx.globalAlpha = opacity;
      paintBody(look, ctx, item, box);
      if (item.draft && outlined) drafts.push(box);
      if (!paintContent || !card || item.wayfinding) continue;
      const paneH = paneHOf(card);
      if (weight === 0) drawFullLook(ctx, sources, card, item.collapsed, box, zoom, paneH);
      else {
        const bottom = drawCardWayfinding(ctx, sources, card, box, zoom, cardHeaderH(card), paneH, dpr, false, {
          greekAlpha: weight,
          titleToFull: 1 - weight,
        });
        ctx.save();
        ctx.beginPath();
        ctx.rect(box.x, box.y + bottom, box.w, Math.max(0, box.h - bottom));
        ctx.clip();
        ctx.globalAlpha = opacity * (1 - weight);
        drawFullLook(ctx, sources, card, false, box, zoom, paneH);
        ctx.restore();
      }
    } catch (error) {
      // One card's unusual content must not cost the other cards their paint.
      console.warn('[canvas] card not painted', item.id, error);
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    } finally {
      ctx.globalAlpha = 1;
    }
  }

  if (drafts.length > 0) {
    ctx.save();
    ctx.setLineDash([4, 3]);
    ctx.strokeStyle = p.draftBorder;
    ctx.lineWidth = 1;
    for (const box of drafts) ctx.strokeRect(box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
    ctx.restore();
  }

  if (selection.size > 0 || hovered !== null) {
    const colour = sources.selectColour;
    const outline = ({ x, y, w: bw, h: bh }: ScreenBox, lineWidth: number, gap: number) => {
      ctx.strokeStyle = colour;
      ctx.lineWidth = lineWidth;
      ctx.strokeRect(x - gap, y - gap, bw + 2 * gap, bh + 2 * gap);
    };
    // The painted cards are the visible ones that are not live: a selection of thousands is looked up
    // no further than them.
    for (const item of shown) if (selection.has(item.id)) outline(item.box, 2, 1.5);
    const hoveredAt = hovered !== null && !isLive(hovered) ? placementOf(hovered) : undefined;
    if (hoveredAt) {
      const box = screenBoxOf(hoveredAt);
      if (box.x < w && box.y < h && box.x + box.w > 0 && box.y + box.h > 0) outline(box, 3, 3);
    }
  }

  if (dim < 1) {
    // Once over the whole picture, so that overlapping shapes are dimmed as one; a pan's moved part was already.
    ctx.globalCompositeOperation = 'destination-in';
    ctx.fillStyle = `rgba(0, 0, 0, ${dim})`;
    ctx.fillRect(0, 0, w, h);
    ctx.globalCompositeOperation = 'source-over';
  }
  if (scroll) ctx.restore();
  noteCanvasDrawMs(tiers, performance.now() - started);
  return { again: fading || scaled, redo };
}
