// The type scale, gaps and text measuring that painted and live cards share, in design units (world
// pixels of the card). Wrapping and the vertical walk of painted lines live here.

import { cardLayout, type Palette } from '../../card';
import type { Card } from '../../store';
import { getParsedLines, type LineKind, type PaintedLine, type Span } from './paintLines';

import { FONT_FAMILY, MONO_FAMILY } from '../../lib';

interface LineStyle {
  readonly px: number;
  readonly weight: number;
  readonly lh: number;
  readonly colour: keyof Palette;
}

/**
 * Height of one line box as the page's engine lays out text of this size and line-height ratio: the
 * desktop web view floors it to whole pixels, Chromium keeps it to 1/64 px. Painted lines step by the
 * same heights as the live card's lines; without a laid-out page the nominal height stands.
 */
function lineBox(px: number, ratio: number): number {
  const nominal = px * ratio;
  const body = globalThis.document?.body;
  if (!body) return nominal;
  const probe = document.createElement('div');
  probe.style.cssText = `position:absolute;visibility:hidden;font-size:${px}px;line-height:${ratio}`;
  probe.textContent = 'x';
  body.appendChild(probe);
  const height = probe.getBoundingClientRect().height;
  probe.remove();
  return height > 0 && Math.abs(height - nominal) < 1 ? height : nominal;
}

const body17 = lineBox(17, 1.8);

export const STYLES: Record<LineKind, LineStyle> = {
  h1: { px: 33, weight: 700, lh: lineBox(33, 1.4), colour: 'text' },
  h2: { px: 24, weight: 700, lh: lineBox(24, 1.4), colour: 'text' },
  h3: { px: 21, weight: 700, lh: lineBox(21, 1.5), colour: 'text' },
  p: { px: 17, weight: 400, lh: body17, colour: 'textBody' },
  list: { px: 17, weight: 400, lh: body17, colour: 'textBody' },
  numbered: { px: 17, weight: 400, lh: body17, colour: 'textBody' },
  todo: { px: 17, weight: 400, lh: body17, colour: 'textBody' },
  quote: { px: 17, weight: 400, lh: body17, colour: 'textQuote' },
  divider: { px: 17, weight: 400, lh: body17, colour: 'divider' },
  sourceHead: { px: 13, weight: 600, lh: lineBox(13, 1.8), colour: 'accentDeep' },
  question: { px: 17, weight: 500, lh: body17, colour: 'textBody' },
  subQuestion: { px: 14, weight: 500, lh: lineBox(14, 1.6), colour: 'text2' },
  table: { px: 17, weight: 400, lh: body17, colour: 'textBody' },
};

/** Table rows: one line of text each, 8 px inside its cell, a 1-px rule under and right of each cell. */
export const TABLE_ROW_H = 31.6;
export const TABLE_CELL_PAD = 8;

export function tableHeight(line: PaintedLine): number {
  return line.table ? 1 + (1 + line.table.rows.length) * TABLE_ROW_H : 0;
}

const PARA_GAP = 22.1;
const QUESTION_ANSWER_H = 33.1;
export const INDENT_PX = 23.8;
export const SUBQ_INDENT = 19.6;
const SUBQ_PREFIX_W = 11.8;
const COMPACT_EMPTY_H = 13.6;
export const TEXT_LEFT = 22;
const CARD_HEADER_H = 31;
const CARD_HEADER_H_FLAT = 43;
export const BODY_PAD_TOP = 18;
export const BODY_PAD_BOTTOM = 20;
export const SRC_HEAD_H = 41.4;
export const SRC_BODY_PAD_BOTTOM = 14;
const MAX_MEASURE_CACHE = 20_000;
export const MIN_TEXT_PX = 4;
/**
 * Visual lines wrapped per card: far more than the tallest card shows, and a bound on the work for a
 * card of a megabyte of text. Lines past it count one line each.
 */
const MAX_WRAP_LINES = 800;

/** Halves round up: 16.5 gives 17. */
export const roundHalfUp = (n: number): number => Math.floor(n + 0.5);

export function cardHeaderH(card: Card): number {
  return cardLayout(card) === 'flat' ? CARD_HEADER_H_FLAT : CARD_HEADER_H;
}

export function fontOf(weight: number, px: number, family = FONT_FAMILY, italic = false): string {
  return `${italic ? 'italic ' : ''}${weight} ${px}px ${family}`;
}

export function spanFont(span: Span, style: LineStyle): string {
  const weight = span.bold ? Math.max(600, style.weight) : style.weight;
  return fontOf(weight, style.px, span.code ? MONO_FAMILY : FONT_FAMILY, !!span.italic);
}

export function lineFont(style: LineStyle): string {
  return fontOf(style.weight, style.px);
}

let widths = new Map<string, number>();

/** Cached text width; past 20,000 entries only the 10,000 newest are kept. */
export function measure(ctx: CanvasRenderingContext2D, text: string, font: string): number {
  const key = font + '\u0000' + text;
  const known = widths.get(key);
  if (known !== undefined) return known;
  if (ctx.font !== font) ctx.font = font;
  const width = ctx.measureText(text).width;
  if (widths.size > MAX_MEASURE_CACHE) widths = new Map([...widths].slice(-MAX_MEASURE_CACHE / 2));
  widths.set(key, width);
  return width;
}

const boxes = new Map<string, { ascent: number; descent: number }>();

export function fontBox(ctx: CanvasRenderingContext2D, font: string): { ascent: number; descent: number } {
  let box = boxes.get(font);
  if (!box) {
    if (ctx.font !== font) ctx.font = font;
    const m = ctx.measureText('字');
    const px = Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 16);
    const ascent = Number.isFinite(m.fontBoundingBoxAscent) ? m.fontBoundingBoxAscent : 0.9 * px;
    const descent = Number.isFinite(m.fontBoundingBoxDescent) ? m.fontBoundingBoxDescent : 0.25 * px;
    box = { ascent, descent };
    boxes.set(font, box);
  }
  return box;
}

/** Text sits centred in its line box, as in the live card, whose engines both floor the space above it. */
export function baselineIn(ctx: CanvasRenderingContext2D, font: string, top: number, lineHeight: number): number {
  const { ascent, descent } = fontBox(ctx, font);
  return top + Math.floor((lineHeight - ascent - descent) / 2) + ascent;
}

export function prefixWidth(ctx: CanvasRenderingContext2D, line: PaintedLine): number {
  switch (line.kind) {
    case 'list':
    case 'todo':
      return 22;
    case 'numbered':
      return Math.max(22, measure(ctx, `${line.numberedIndex ?? 1}.`, fontOf(400, STYLES[line.kind].px)) + 4);
    case 'quote':
      return 14;
    case 'question':
      return 36;
    case 'subQuestion':
      return SUBQ_PREFIX_W;
    default:
      return 0;
  }
}

interface Margins {
  readonly top: number;
  readonly bottom: number;
}

function blockMargins(line: PaintedLine, compact: boolean): Margins {
  switch (line.kind) {
    case 'h1':
      return { top: 0, bottom: 4 };
    case 'h2':
      return { top: 38.4, bottom: 16.8 };
    case 'h3':
      return { top: 29.4, bottom: 18.9 };
    case 'quote':
      return { top: 10.5, bottom: 10.5 };
    case 'list':
    case 'numbered':
    case 'todo':
      return { top: 0, bottom: 10 };
    case 'question':
      return { top: 0, bottom: 22 + (line.checked ? QUESTION_ANSWER_H : 0) };
    case 'subQuestion':
      return { top: -9, bottom: 17 };
    case 'table':
      return { top: PARA_GAP, bottom: PARA_GAP };
    case 'p':
      return compact && line.spans.length === 0
        ? { top: -PARA_GAP, bottom: -PARA_GAP }
        : { top: PARA_GAP, bottom: PARA_GAP };
    default:
      return { top: 0, bottom: 0 };
  }
}

/** Style-sheet margin collapsing of one bottom and the next top. */
function collapseMargins(a: number, b: number): number {
  return Math.max(a, b, 0) + Math.min(a, b, 0);
}

export type Wrap = readonly (readonly Span[])[];

function lineHeightOf(line: PaintedLine, wrap: Wrap | undefined, compact: boolean): number {
  const lh = STYLES[line.kind].lh;
  if (line.kind === 'divider') return lh;
  if (line.kind === 'table') return tableHeight(line);
  if (line.spans.length === 0) return compact && line.kind === 'p' ? COMPACT_EMPTY_H : lh;
  return Math.max(1, wrap?.length ?? 1) * lh;
}

/** Greedy wrap at any character: whole spans while they fit, then character by character. */
function wrapSpans(
  ctx: CanvasRenderingContext2D,
  spans: readonly Span[],
  maxWidth: number,
  style: LineStyle,
  maxLines = MAX_WRAP_LINES,
): Span[][] {
  const lines: Span[][] = [];
  let current: Span[] = [];
  let used = 0;
  for (const span of spans) {
    const font = spanFont(span, style);
    const full = measure(ctx, span.text, font);
    if (used + full <= maxWidth) {
      current.push(span);
      used += full;
      continue;
    }
    let buffer = '';
    let bufferW = 0;
    for (const ch of span.text) {
      if (lines.length >= maxLines) return lines;
      const w = measure(ctx, ch, font);
      if (used + bufferW + w <= maxWidth) {
        buffer += ch;
        bufferW += w;
        continue;
      }
      if (buffer) current.push({ ...span, text: buffer });
      if (current.length > 0) lines.push(current);
      current = [];
      used = 0;
      buffer = ch;
      bufferW = w;
      // A character wider than the whole width sits alone on its line.
      if (w > maxWidth) {
        lines.push([{ ...span, text: ch }]);
        buffer = '';
        bufferW = 0;
      }
    }
    if (buffer) {
      current.push({ ...span, text: buffer });
      used += bufferW;
    }
  }
  if (current.length > 0) lines.push(current);
  return lines;
}

interface Layout {
  readonly width: number;
  readonly wraps: readonly (Wrap | undefined)[];
}
const layouts = new WeakMap<Card, Layout>();

/** Wrapped lines of every painted line for a content width; kept per card object and width. */
export function layoutCard(
  ctx: CanvasRenderingContext2D,
  card: Card,
  contentWidth: number,
): readonly (Wrap | undefined)[] {
  const cached = layouts.get(card);
  if (cached && cached.width === contentWidth) return cached.wraps;
  const lines = getParsedLines(card);
  let budget = MAX_WRAP_LINES;
  const wraps = lines.map((line) => {
    if (line.spans.length === 0 || budget <= 0) return undefined;
    const max = contentWidth - line.indent * INDENT_PX - prefixWidth(ctx, line) - (line.kind === 'question' ? 36 : 0);
    const wrap = wrapSpans(ctx, line.spans, max, STYLES[line.kind], budget);
    budget -= wrap.length;
    return wrap;
  });
  layouts.set(card, { width: contentWidth, wraps });
  return wraps;
}

interface LineBox {
  readonly index: number;
  readonly line: PaintedLine;
  readonly top: number;
  readonly height: number;
}

/**
 * The vertical walk shared by painting, measuring and greeking: collapsed margins between lines (not
 * before the first nor after the last), source heads skipped. `visit` returns false to stop.
 */
export function walkLines(
  lines: readonly PaintedLine[],
  wraps: readonly (Wrap | undefined)[],
  from: number,
  to: number,
  startY: number,
  compact: boolean,
  visit: (box: LineBox) => boolean,
): number {
  let y = startY;
  let previousBottom: number | null = null;
  for (let i = from; i < to && i < lines.length; i++) {
    const line = lines[i]!;
    if (line.kind === 'sourceHead') continue;
    const margins = blockMargins(line, compact);
    if (previousBottom !== null) y += collapseMargins(previousBottom, margins.top);
    const height = lineHeightOf(line, wraps[i], compact);
    if (!visit({ index: i, line, top: y, height })) return y;
    y += height;
    previousBottom = margins.bottom;
  }
  return y;
}
