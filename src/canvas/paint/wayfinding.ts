// The wayfinding look of the low tier: a title that stays legible at every zoom, the rest of the text as
// grey bars where its words would stand, and small badges. Bars are laid out once per card text and width
// and painted as a few cached paths.

import { HIGHLIGHT_BG, cardLayout, firstLineTitle, noteStatus, questionStats, type Palette } from '../../card';
import type { Card } from '../../store';
import {
  answerChips,
  fittingChips,
  paneSplit,
  qaStartIndex,
  sourceHeadIndex,
  titleCellH,
  type ScreenBox,
} from './fullLook';
import { strokeIconMark, type IconMark } from './iconMarks';
import { getParsedLines, type PaintedLine } from './paintLines';
import type { CardLookSources } from './paintSources';
import {
  INDENT_PX,
  SRC_HEAD_H,
  STYLES,
  TEXT_LEFT,
  baselineIn,
  fontOf,
  layoutCard,
  measure,
  prefixWidth,
  roundHalfUp,
  spanFont,
  walkLines,
  type Wrap,
} from './typography';

export const BAR_RATIO = 0.5;
export const HEAD_RATIO = 0.58;
export const PAD_X = 6;
export const RADIUS = 7.5;
export const BADGE_H = 15;
/** Size of a badge's icon and its gap to the text, as the live badge lays them out. */
export const BADGE_ICON = 11;
export const BADGE_ICON_GAP = 3;
export const MAX_WIDTHS = 4_000;
export const ELLIPSIS = '…';
export const MAX_TITLE_CHARS = 20_000;
export const TITLE_FLOOR_ZOOM = 10 / 33;
export const TAIL_BAND = 1.25;
export const FADE_W = 10;
export const FADE_FROM_W = 48;
export const HIDE_BELOW_W = 36;
export const PANES_MIN_H = 24;
export const BADGE_FONT = fontOf(600, 10);
export const DRAFT_FONT = fontOf(400, 10);

type Rect = readonly [number, number, number, number];

export interface GreekModel {
  readonly bars: Rect[];
  readonly heads: Rect[];
  readonly marks: Rect[];
  readonly highlights: Map<string, Rect[]>;
  readonly height: number;
}

export interface Blend {
  readonly greekAlpha: number;
  readonly titleToFull: number;
}

export interface Badge {
  readonly text: string;
  readonly bg: keyof Palette | null;
  readonly colour: keyof Palette;
  readonly font: string;
  /** A mark of the icon set drawn before the text. */
  readonly icon?: IconMark;
}

// ---- titles ----

const titles = new WeakMap<Card, { text: string; index: number }>();

/** The first painted line with text (not a source head or divider), else the card's first-line title. */
export function wayfindingTitle(card: Card): { text: string; index: number } {
  let title = titles.get(card);
  if (!title) {
    const lines = getParsedLines(card);
    const index = lines.findIndex((l) => l.kind !== 'sourceHead' && l.kind !== 'divider' && l.spans.length > 0);
    title =
      index >= 0
        ? {
            text: lines[index]!.spans.map((s) => s.text)
              .join('')
              .trim(),
            index,
          }
        : { text: firstLineTitle(card.md).trim(), index: -1 };
    titles.set(card, title);
  }
  return title;
}

export function titleMetrics(px: number): { lh: number; font: string } {
  return { lh: px * 1.4, font: fontOf(700, px) };
}

const charWidths = new Map<number, Map<string, number>>();

/** Width of one title character at a size, measured once per size. */
export function titleMeasure(ctx: CanvasRenderingContext2D, px: number): (ch: string) => number {
  let sized = charWidths.get(px);
  if (!sized) charWidths.set(px, (sized = new Map()));
  const cache = sized;
  const { font } = titleMetrics(px);
  return (ch) => {
    let w = cache.get(ch);
    if (w === undefined) {
      if (cache.size >= MAX_TITLE_CHARS) cache.clear();
      if (ctx.font !== font) ctx.font = font;
      w = ctx.measureText(ch).width;
      cache.set(ch, w);
    }
    return w;
  };
}

function ellipsizeLast(lines: string[], width: (s: string) => number, maxWidth: number): string[] {
  const out = [...lines];
  while (out.length > 0) {
    let chars = [...out[out.length - 1]!];
    while (chars.length > 0 && width(chars.join('') + ELLIPSIS) > maxWidth) chars = chars.slice(0, -1);
    if (chars.length > 0) {
      out[out.length - 1] = chars.join('') + ELLIPSIS;
      return out;
    }
    out.pop();
  }
  return out;
}

/** Greedy title lines; the last allowed line ends with "…" when text is left over. */
export function layoutTitleLines(
  measureChar: (ch: string) => number,
  title: string,
  maxWidth: number,
  maxLines: number,
): string[] {
  const chars = [...title.trim()];
  if (chars.length === 0 || !(maxWidth > 0) || maxLines < 1) return [];
  const width = (s: string) => [...s].reduce((sum, ch) => sum + measureChar(ch), 0);
  const lines: string[] = [];
  let i = 0;
  while (i < chars.length) {
    let used = 0;
    let j = i;
    while (j < chars.length && used + measureChar(chars[j]!) <= maxWidth) used += measureChar(chars[j++]!);
    if (j === i) break;
    const text = chars.slice(i, j).join('');
    if (j >= chars.length) {
      lines.push(text);
      break;
    }
    if (lines.length + 1 < maxLines) {
      lines.push(text);
      i = j;
      continue;
    }
    let kept = chars.slice(i, j);
    while (kept.length > 0 && width(kept.join('') + ELLIPSIS) > maxWidth) kept = kept.slice(0, -1);
    if (kept.length > 0) lines.push(kept.join('') + ELLIPSIS);
    else return ellipsizeLast(lines, width, maxWidth);
    break;
  }
  return lines;
}

// ---- badges ----

let badgeWidths = new Map<string, number>();

const topBadges = new WeakMap<Card, Badge | null>();

export function topBadgeFor(card: Card): Badge | null {
  let badge = topBadges.get(card);
  if (badge === undefined) {
    badge = computeTopBadge(card);
    topBadges.set(card, badge);
  }
  return badge;
}

function computeTopBadge(card: Card): Badge | null {
  const { total, answered } = questionStats(card.md);
  if (total > 0) return { text: `問題集 ${answered}/${total}`, bg: 'accentBg', colour: 'accentDeep', font: BADGE_FONT };
  if (noteStatus(card.md) === 'draft') return { text: '草稿', bg: null, colour: 'textMuted', font: DRAFT_FONT };
  return null;
}

export function backlinkBadgeFor(card: Card, inboundCounts: ReadonlyMap<string, number>): Badge | null {
  const count = inboundCounts.get(card.id) ?? 0;
  return count > 0
    ? { text: String(count), bg: 'backlinkBg', colour: 'accentDeep', font: BADGE_FONT, icon: 'backlink' }
    : null;
}

export function badgeWidth(ctx: CanvasRenderingContext2D, badge: Badge): number {
  const key = badge.font + '\u0000' + badge.text;
  const iconW = badge.icon ? BADGE_ICON + BADGE_ICON_GAP : 0;
  let w = badgeWidths.get(key);
  if (w === undefined) {
    if (badgeWidths.size >= MAX_WIDTHS) badgeWidths = new Map();
    if (ctx.font !== badge.font) ctx.font = badge.font;
    w = ctx.measureText(badge.text).width;
    badgeWidths.set(key, w);
  }
  return w + iconW + (badge.bg ? 2 * PAD_X : 0);
}

/** Paints a badge with its right edge at `right`; positions land on whole device pixels. */
export function drawBadge(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  badge: Badge,
  right: number,
  top: number,
  dpr: number,
) {
  const w = badgeWidth(ctx, badge);
  const snap = (v: number) => Math.round(v * dpr) / dpr;
  const x = snap(right - w);
  const y = snap(top);
  if (badge.bg) {
    ctx.beginPath();
    ctx.roundRect(x, y, w, BADGE_H, RADIUS);
    ctx.fillStyle = p[badge.bg] as string;
    ctx.fill();
  }
  let textX = x + (badge.bg ? PAD_X : 0);
  if (badge.icon) {
    strokeIconMark(ctx, badge.icon, textX, y + (BADGE_H - BADGE_ICON) / 2, BADGE_ICON, p[badge.colour] as string);
    textX += BADGE_ICON + BADGE_ICON_GAP;
  }
  ctx.font = badge.font;
  ctx.fillStyle = p[badge.colour] as string;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'top';
  ctx.fillText(badge.text, textX, y + 2);
  ctx.textBaseline = 'alphabetic';
}

// ---- the title block ----

export interface TitleBlock {
  readonly kind: 'scaled' | 'clipped';
  readonly lines: readonly string[];
  readonly px: number;
  readonly lh: number;
  readonly x: number;
  readonly y: number;
  /** Scale of a scaled block. */
  readonly s: number;
  readonly tail: number;
  /** Screen px below the card's top. */
  readonly bottom: number;
  /** Clipped block: right limit and where the fade starts, or null without a fade. */
  readonly limit: number;
  readonly fadeFrom: number | null;
}

export interface TitleInput {
  readonly title: string;
  readonly box: ScreenBox;
  readonly zoom: number;
  readonly padTop: number;
  readonly reserve: number;
  readonly badgeShown: boolean;
  readonly titleToFull: number;
  /** The zoom from which cards are live: the title keeps its size there. */
  readonly fullCardZoom: number;
}

export function layoutTitleBlock(ctx: CanvasRenderingContext2D, input: TitleInput): TitleBlock | null {
  const { title, box, zoom, reserve } = input;
  const lz = Math.max(input.fullCardZoom, TITLE_FLOOR_ZOOM);
  const refPx = Math.max(10, roundHalfUp(33 * lz));
  const floor = (10 * lz) / refPx;
  if (zoom >= floor) {
    const s = zoom / lz;
    const { lh } = titleMetrics(refPx);
    const cardH = box.h / s;
    const padLeft = Math.max(6, 22 * lz);
    const padTop = Math.max(4, input.padTop * lz);
    if (cardH < padTop + lh + 4) return null;
    const maxLines = cardH >= padTop + 2 * lh + 6 ? 2 : 1;
    const width = box.w / s - 2 * padLeft - (reserve * refPx) / 10;
    const lines = layoutTitleLines(titleMeasure(ctx, refPx), title, width, maxLines);
    if (lines.length === 0) return null;
    const tail = Math.min(1, Math.max(0, (zoom / floor - 1) / (TAIL_BAND - 1)));
    return {
      kind: 'scaled',
      lines,
      px: refPx,
      lh,
      x: box.x + padLeft * s,
      y: box.y + padTop * s,
      s,
      tail,
      bottom: (padTop + (1 + (lines.length - 1) * tail) * lh + 4) * s,
      limit: 0,
      fadeFrom: null,
    };
  }
  const px = input.titleToFull > 0 ? Math.round((10 + (33 * zoom - 10) * input.titleToFull) * 10) / 10 : 10;
  const lh = px * 1.4;
  const padLeft = Math.max(6, 22 * zoom);
  const padTop = Math.max(4, input.padTop * zoom);
  if (box.h < padTop + lh + 4) return null;
  const right = box.x + box.w;
  const limit = input.badgeShown ? right - (reserve - 4) : right - 2;
  const startX = box.x + padLeft;
  const at10 = titleMeasure(ctx, 10);
  let text = '';
  let end = startX;
  for (const ch of title.trim()) {
    if (end >= limit) break;
    text += ch;
    end += (at10(ch) * px) / 10;
  }
  if (!text) return null;
  const fadeStart = right - padLeft - (input.badgeShown ? reserve : 0) - 6;
  const fadeFrom = end > fadeStart ? Math.min(fadeStart, limit - FADE_W) : null;
  return {
    kind: 'clipped',
    lines: [text],
    px,
    lh,
    x: startX,
    y: box.y + padTop,
    s: 1,
    tail: 0,
    bottom: padTop + lh + 4,
    limit,
    fadeFrom,
  };
}

export function drawTitleBlock(ctx: CanvasRenderingContext2D, p: Palette, block: TitleBlock, dpr: number) {
  const { font } = titleMetrics(block.px);
  ctx.font = font;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  const snap = (v: number) => Math.round(v * dpr) / dpr;
  if (block.kind === 'scaled') {
    const exact = block.s === 1;
    const x = exact ? snap(block.x) : block.x;
    const y = exact ? snap(block.y) : block.y;
    const alpha = ctx.globalAlpha;
    ctx.setTransform(dpr * block.s, 0, 0, dpr * block.s, dpr * x, dpr * y);
    ctx.fillStyle = p.text;
    block.lines.forEach((line, i) => {
      if (i > 0) {
        if (block.tail <= 0) return;
        ctx.globalAlpha = alpha * block.tail;
      }
      const base = baselineIn(ctx, font, i * block.lh, block.lh);
      ctx.fillText(line, 0, exact ? snap(base) : base);
    });
    ctx.globalAlpha = alpha;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    return;
  }
  const text = block.lines[0]!;
  const base = baselineIn(ctx, font, block.y, block.lh);
  if (block.fadeFrom === null) {
    ctx.fillStyle = p.text;
    ctx.fillText(text, snap(block.x), snap(base));
    return;
  }
  // Past its last stop the gradient stays transparent: the text needs no clip at the limit. Gradients
  // are made relative to the text's start, so cards of one width share one.
  ctx.fillStyle = fadeGradient(ctx, block.fadeFrom - block.x, block.limit - block.x, p.text);
  ctx.translate(block.x, 0);
  ctx.fillText(text, 0, base);
  ctx.translate(-block.x, 0);
}

let gradients = new Map<string, CanvasGradient>();
let gradientContext: CanvasRenderingContext2D | null = null;

function fadeGradient(ctx: CanvasRenderingContext2D, from: number, to: number, colour: string): CanvasGradient {
  if (gradientContext !== ctx || gradients.size > 500) {
    gradients = new Map();
    gradientContext = ctx;
  }
  const key = `${from.toFixed(2)}|${to.toFixed(2)}|${colour}`;
  let gradient = gradients.get(key);
  if (!gradient) {
    gradient = ctx.createLinearGradient(from, 0, to, 0);
    gradient.addColorStop(0, colour);
    gradient.addColorStop(1, transparentOf(colour));
    gradients.set(key, gradient);
  }
  return gradient;
}

/** The same colour at opacity 0. */
function transparentOf(colour: string): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(colour);
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, 0)`;
  }
  const rgb = /^rgba?\(([^)]*)\)$/.exec(colour);
  if (rgb) return `rgba(${rgb[1]!.split(',').slice(0, 3).join(',')}, 0)`;
  return 'rgba(0, 0, 0, 0)';
}

// ---- greek runs ----

function prefixMark(line: PaintedLine, x: number, y: number, lh: number): Rect | null {
  switch (line.kind) {
    case 'list':
      return [x + 5, y + 7, 8, 8];
    case 'todo':
      return [x + 2, y + (lh - 10) / 2, 10, 10];
    case 'question':
      return [x, y + 1, 24, 24];
    case 'subQuestion':
      return [x - line.indent * 4.2, y - 2, 2, lh + 4];
    case 'quote':
      return [x, y - 2, 2, lh + 4];
    default:
      return null;
  }
}

export function buildGreekModel(
  ctx: CanvasRenderingContext2D,
  cards: CardLookSources['cards'],
  lines: readonly PaintedLine[],
  wraps: readonly (Wrap | undefined)[],
  from: number,
  to: number,
  designW: number,
  compact: boolean,
): GreekModel {
  const model: GreekModel = { bars: [], heads: [], marks: [], highlights: new Map(), height: 0 };
  const height = walkLines(lines, wraps, from, to, 0, compact, ({ index, line, top, height: lineH }) => {
    const style = STYLES[line.kind];
    if (line.kind === 'divider') {
      model.marks.push([TEXT_LEFT, top + style.lh / 2, designW - 44, 1]);
      return true;
    }
    if (line.spans.length === 0) return true;
    let x = TEXT_LEFT + line.indent * INDENT_PX;
    const mark = prefixMark(line, x, top, style.lh);
    if (mark) model.marks.push(mark);
    const prefix = prefixWidth(ctx, line);
    if (line.kind === 'numbered') {
      const h = BAR_RATIO * style.px;
      model.bars.push([x, top + (style.lh - h) / 2, prefix - 4, h]);
    }
    x += prefix;
    if (line.kind === 'question' && line.refs && line.refs.length > 0) {
      let cx = x;
      for (const chip of fittingChips(answerChips(ctx, cards, line.refs), x, designW - TEXT_LEFT)) {
        model.marks.push([cx, top + lineH + 8, chip.width, 24]);
        cx += chip.width + 6;
      }
    }
    const heading = line.kind === 'h1' || line.kind === 'h2' || line.kind === 'h3';
    const barH = (heading ? HEAD_RATIO : BAR_RATIO) * style.px;
    const rows = wraps[index] ?? [line.spans];
    rows.forEach((row, r) => {
      const rowTop = top + r * style.lh;
      let cx = x;
      for (const span of row) {
        const w = measure(ctx, span.text, spanFont(span, style));
        if (span.highlight) {
          const colour = HIGHLIGHT_BG[span.highlightColor ?? 'green'];
          let list = model.highlights.get(colour);
          if (!list) model.highlights.set(colour, (list = []));
          list.push([cx, rowTop + 2, w, style.px + 4]);
        }
        (heading ? model.heads : model.bars).push([cx, rowTop + (style.lh - barH) / 2, w, barH]);
        cx += w;
      }
    });
    return true;
  });
  return { ...model, height };
}

interface ModelEntry {
  readonly key: string;
  readonly model: GreekModel;
}
const models = new WeakMap<Card, ModelEntry[]>();

/** The last three different models of a card, newest last. */
export function greekModelFor(
  ctx: CanvasRenderingContext2D,
  cards: CardLookSources['cards'],
  card: Card,
  lines: readonly PaintedLine[],
  wraps: readonly (Wrap | undefined)[],
  from: number,
  to: number,
  designW: number,
  compact: boolean,
): GreekModel {
  const key = `${from}:${to}:${designW}:${compact ? 1 : 0}`;
  let list = models.get(card);
  if (!list) models.set(card, (list = []));
  const found = list.find((e) => e.key === key);
  if (found) return found.model;
  const model = buildGreekModel(ctx, cards, lines, wraps, from, to, designW, compact);
  list.push({ key, model });
  if (list.length > 3) list.shift();
  return model;
}

interface GreekPaths {
  /** The height the rectangles were cut to. */
  readonly height: number;
  readonly barsAndMarks: Path2D;
  readonly heads: Path2D;
  readonly highlights: readonly (readonly [string, Path2D])[];
}
const paths = new WeakMap<GreekModel, GreekPaths>();

/** One path of the rectangles, cut to the band from 0 to `height`. */
function pathOf(rects: readonly Rect[], height: number): Path2D {
  const path = new Path2D();
  for (const [x, y, w, h] of rects) {
    const bottom = Math.min(y + h, height);
    if (bottom > y) path.rect(x, y, w, bottom - y);
  }
  return path;
}

/**
 * Paints a model `startY` below the current origin, cut off `maxHeight` below that: the cut is made in
 * the cached paths, which costs less than a clip on every paint.
 */
export function drawGreek(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  model: GreekModel,
  startY: number,
  maxHeight = Infinity,
) {
  if (model.bars.length === 0 && model.heads.length === 0 && model.marks.length === 0) return;
  const height = Math.max(0, maxHeight);
  let set = paths.get(model);
  if (!set || set.height !== height) {
    set = {
      height,
      barsAndMarks: pathOf(model.bars.length > 0 ? [...model.bars, ...model.marks] : model.marks, height),
      heads: pathOf(model.heads, height),
      highlights: [...model.highlights].map(([colour, rects]) => [colour, pathOf(rects, height)] as const),
    };
    paths.set(model, set);
  }
  ctx.translate(0, startY);
  for (const [colour, path] of set.highlights) {
    ctx.fillStyle = colour;
    ctx.fill(path);
  }
  ctx.fillStyle = p.greekBar;
  ctx.fill(set.barsAndMarks);
  if (model.heads.length > 0) {
    ctx.fillStyle = p.greekHead;
    ctx.fill(set.heads);
  }
  ctx.translate(0, -startY);
}

// ---- one card ----

/** Paints the wayfinding look; answers the title block's bottom in screen px below the card's top. */
export function drawCardWayfinding(
  ctx: CanvasRenderingContext2D,
  sources: CardLookSources,
  card: Card,
  box: ScreenBox,
  zoom: number,
  headerH: number,
  sourcePaneH: number,
  dpr: number,
  collapsed: boolean,
  blend: Blend | null,
): number {
  if (box.w <= HIDE_BELOW_W || !card.md) return 0;
  const p = sources.palette;
  const baseAlpha = ctx.globalAlpha;
  const opacity = baseAlpha * (box.w < FADE_FROM_W ? (box.w - HIDE_BELOW_W) / (FADE_FROM_W - HIDE_BELOW_W) : 1);
  try {
    ctx.globalAlpha = opacity;
    const title = wayfindingTitle(card);
    if (collapsed) {
      if (box.h < 10 || !title.text) return box.h;
      const pad = Math.max(6, 22 * zoom);
      const lines = layoutTitleLines(titleMeasure(ctx, 10), title.text, box.w - 2 * pad, 1);
      if (lines.length > 0) {
        const { font, lh } = titleMetrics(10);
        ctx.font = font;
        ctx.fillStyle = p.text;
        ctx.textAlign = 'center';
        ctx.fillText(lines[0]!, box.x + box.w / 2, baselineIn(ctx, font, box.y + (box.h - lh) / 2, lh));
        ctx.textAlign = 'left';
      }
      return box.h;
    }
    if (box.h < PANES_MIN_H) return 0;
    const badgesShown = box.w >= 110 && box.h >= 44;
    const topBadge = topBadgeFor(card);
    const reserve = topBadge ? badgeWidth(ctx, topBadge) + 8 : 0;
    const layout = cardLayout(card);
    const banded = layout !== 'flat';
    let titleBottom = 0;
    let block: TitleBlock | null = null;
    if (title.text) {
      block = layoutTitleBlock(ctx, {
        title: title.text,
        box,
        zoom,
        padTop: banded ? headerH + 2 : headerH + 18,
        reserve,
        badgeShown: badgesShown && topBadge !== null,
        titleToFull: blend?.titleToFull ?? 0,
        fullCardZoom: sources.fullCardZoom,
      });
      if (block) {
        drawTitleBlock(ctx, p, block, dpr);
        titleBottom = block.bottom;
      }
    }
    if (badgesShown && topBadge) drawBadge(ctx, p, topBadge, box.x + box.w - 8, box.y + 6, dpr);

    const designW = roundHalfUp(box.w / zoom);
    const contentW = designW - 44;
    const bodyShown = 30.6 * zoom >= 2 && contentW * zoom >= 20;
    const lines = getParsedLines(card);
    const wraps = bodyShown ? layoutCard(ctx, card, contentW) : [];
    const hasH1 = lines[0]?.kind === 'h1';
    const titleRows = hasH1 ? (bodyShown ? Math.max(1, wraps[0]?.length ?? 1) : 1) : 0;
    const band = Math.max(headerH + titleCellH(titleRows), titleBottom / zoom);
    const result = Math.max(titleBottom, banded ? band * zoom : 0);
    if (bodyShown) {
      const designH = box.h / zoom;
      const bodyH = designH - headerH;
      const notesFrom = block ? title.index + 1 : banded && hasH1 ? 1 : 0;
      const notesTop = banded ? band : Math.max(headerH + 18, titleBottom / zoom);
      ctx.globalAlpha = opacity * (blend?.greekAlpha ?? 1);
      ctx.setTransform(dpr * zoom, 0, 0, dpr * zoom, dpr * box.x, dpr * box.y);
      const run = (from: number, to: number, top: number, areaBottom: number, compact = false) => {
        if (from >= to) return;
        const model = greekModelFor(ctx, sources.cards, card, lines, wraps, from, to, designW, compact);
        // Cut to its area only when taller than it; whole pixels of design height keep the cached cut stable.
        drawGreek(ctx, p, model, top, top + model.height > areaBottom ? Math.floor(areaBottom - top) : Infinity);
      };
      const srcIndex = sourceHeadIndex(lines);
      const qaIndex = srcIndex < 0 && layout === 'qa' ? qaStartIndex(lines) : -1;
      const bandBody = band - headerH;
      if (qaIndex >= 0) {
        const { paneH, openH } = paneSplit(bodyH, bandBody, sourcePaneH);
        if (openH > 10) run(notesFrom, qaIndex, notesTop + 10, notesTop + openH);
        const paneTop = notesTop + openH;
        run(qaIndex, lines.length, paneTop + 44, paneTop + paneH);
      } else if (srcIndex < 0) {
        run(notesFrom, lines.length, notesTop + (banded ? 10 : 0), designH);
      } else if (lines[srcIndex]!.collapsed) {
        run(notesFrom, srcIndex, notesTop + 10, designH);
      } else {
        const { paneH: sourceH, openH: notesH } = paneSplit(bodyH, bandBody, sourcePaneH);
        if (notesH > 10) run(notesFrom, srcIndex, notesTop + 10, notesTop + notesH);
        const headBottom = notesTop + notesH + SRC_HEAD_H;
        if (sourceH - SRC_HEAD_H > 10)
          run(srcIndex + 1, lines.length, headBottom + 10, notesTop + notesH + sourceH, true);
      }
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      ctx.globalAlpha = opacity;
    }
    const backlinks = badgesShown ? backlinkBadgeFor(card, sources.inboundCountByCardId) : null;
    if (backlinks) drawBadge(ctx, p, backlinks, box.x + box.w - 8, box.y + box.h - 21, dpr);
    return result;
  } finally {
    // Painting goes on with the surface's own state, also after an error.
    ctx.globalAlpha = baseAlpha;
    ctx.textAlign = 'left';
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  }
}
