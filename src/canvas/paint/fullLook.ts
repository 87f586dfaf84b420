// The full look of a painted card: the live card's header, title cell, notes and panes drawn on the
// board's surface at the same sizes, so that a card turning live moves as little as possible.
// Everything is drawn in design units after translating to the card and scaling by the zoom.

import { HIGHLIGHT_BG, cardLayout, firstLineTitle, sourcePaneFill, type Palette } from '../../card';
import { previewLabel, FONT_FAMILY } from '../../lib';
import type { Card } from '../../store';
import { strokeIconMark } from './iconMarks';
import { getParsedLines, type PaintedLine, type Span } from './paintLines';
import type { CardLookSources } from './paintSources';
import {
  BODY_PAD_BOTTOM,
  BODY_PAD_TOP,
  INDENT_PX,
  MIN_TEXT_PX,
  SRC_BODY_PAD_BOTTOM,
  SRC_HEAD_H,
  STYLES,
  SUBQ_INDENT,
  TABLE_CELL_PAD,
  TABLE_ROW_H,
  TEXT_LEFT,
  baselineIn,
  cardHeaderH,
  fontBox,
  fontOf,
  layoutCard,
  lineFont,
  measure,
  prefixWidth,
  spanFont,
  tableHeight,
  walkLines,
  type Wrap,
} from './typography';

export interface ScreenBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export const COLLAPSED_H = 42;
const COLLAPSED_RADIUS = 9;
const CHEVRON_PX = 9;
const QA_LIST_OFFSET = 44;
const ROW_RADIUS = 8;
const CHIP_MARGIN_TOP = 8;
const CHIP_H = 24;
const CHIP_RADIUS = 6;
const CHIP_FONT = fontOf(500, 13);
const CHIP_GAP_BETWEEN = 6;

interface LinesOptions {
  readonly compact?: boolean;
}

function roundRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
}

// ---- answer chips ----

interface Chip {
  readonly label: string;
  readonly textWidth: number;
  readonly width: number;
  readonly missing: boolean;
}

export function answerChips(
  ctx: CanvasRenderingContext2D,
  cards: CardLookSources['cards'],
  ids: readonly string[],
): Chip[] {
  return ids.map((id) => {
    const card = cards.get(id);
    const label = previewLabel(card ? card.md : null);
    const textWidth = measure(ctx, label, CHIP_FONT);
    return { label, textWidth, width: 37.6 + textWidth, missing: !card };
  });
}

function drawAnswerChips(ctx: CanvasRenderingContext2D, p: Palette, chips: readonly Chip[], x: number, y: number) {
  const top = y + CHIP_MARGIN_TOP;
  let cx = x;
  for (const chip of chips) {
    roundRect(ctx, cx, top, chip.width, CHIP_H, CHIP_RADIUS);
    ctx.fillStyle = chip.missing ? p.dangerBg : p.qaRefBg;
    ctx.fill();
    const ink = chip.missing ? p.danger : p.accentDeep;
    const alpha = ctx.globalAlpha;
    ctx.globalAlpha = alpha * 0.75;
    ctx.strokeStyle = ink;
    ctx.lineWidth = 1.3;
    roundRect(ctx, cx + 10, top + (CHIP_H - 9.6) / 2, 11.6, 9.6, 2);
    ctx.stroke();
    ctx.globalAlpha = alpha;
    ctx.fillStyle = ink;
    ctx.font = CHIP_FONT;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    const labelX = cx + 27.6;
    ctx.fillText(chip.label, labelX, baselineIn(ctx, CHIP_FONT, top + 4, 16));
    if (chip.missing) ctx.fillRect(labelX, top + CHIP_H / 2, chip.textWidth, 1);
    cx += chip.width + CHIP_GAP_BETWEEN;
  }
}

/** Chips that fit in the row: always the first, then while they stay left of the right limit. */
export function fittingChips(chips: readonly Chip[], x: number, right: number): Chip[] {
  const kept: Chip[] = [];
  let cx = x;
  for (const chip of chips) {
    if (kept.length > 0 && cx + chip.width > right) break;
    kept.push(chip);
    cx += chip.width + CHIP_GAP_BETWEEN;
  }
  return kept;
}

// ---- line prefixes and spans ----

function drawQuestionMark(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  line: PaintedLine,
  x: number,
  y: number,
  zoom: number,
) {
  ctx.beginPath();
  ctx.arc(x + 12, y + 13, 11.5, 0, Math.PI * 2);
  if (line.checked) {
    ctx.fillStyle = p.qaMarkFill;
    ctx.fill();
  } else {
    ctx.strokeStyle = p.qaMarkLine;
    ctx.lineWidth = Math.max(1, 1 / zoom);
    ctx.stroke();
  }
  const font = fontOf(700, 11);
  ctx.font = font;
  ctx.fillStyle = line.checked ? p.onAccent : p.qaMarkText;
  ctx.textAlign = 'center';
  ctx.fillText(String(line.numberedIndex ?? ''), x + 12, baselineIn(ctx, font, y + 1, 24));
  ctx.textAlign = 'left';
}

function drawLinePrefix(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  line: PaintedLine,
  x: number,
  y: number,
  zoom: number,
): number {
  const style = STYLES[line.kind];
  switch (line.kind) {
    case 'list':
      ctx.beginPath();
      ctx.arc(x + 9, y + 15, line.indent === 0 ? 4 : 3, 0, Math.PI * 2);
      if (line.indent === 0) {
        ctx.fillStyle = p.accent;
        ctx.fill();
      } else {
        ctx.strokeStyle = p.accent;
        ctx.lineWidth = 2;
        ctx.stroke();
      }
      return 22;
    case 'numbered': {
      const font = fontOf(400, style.px);
      ctx.font = font;
      ctx.fillStyle = p[style.colour] as string;
      ctx.fillText(`${line.numberedIndex ?? 1}.`, x, baselineIn(ctx, lineFont(style), y, style.lh));
      return prefixWidth(ctx, line);
    }
    case 'todo': {
      const side = 0.85 * style.px;
      const top = y + (style.lh - side) / 2;
      ctx.strokeStyle = p.todoBox;
      ctx.lineWidth = 1 / zoom;
      ctx.strokeRect(x + 2, top, side, side);
      if (line.checked) {
        strokeIconMark(ctx, 'check', x + 1, top - 1, side + 2, p.textBody);
      }
      return 22;
    }
    case 'question':
      drawQuestionMark(ctx, p, line, x, y, zoom);
      return 36;
    case 'subQuestion':
      return prefixWidth(ctx, line);
    case 'quote':
      ctx.fillStyle = p.hrLine;
      ctx.fillRect(x, y - 2, 2, style.lh + 4);
      return 14;
    default:
      return 0;
  }
}

function drawSpans(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  spans: readonly Span[],
  line: PaintedLine,
  x: number,
  top: number,
) {
  const style = STYLES[line.kind];
  const baseline = baselineIn(ctx, lineFont(style), top, style.lh);
  const colour = p[style.colour] as string;
  let cx = x;
  for (const span of spans) {
    const font = spanFont(span, style);
    const width = measure(ctx, span.text, font);
    if (span.highlight) {
      const { ascent, descent } = fontBox(ctx, font);
      ctx.fillStyle = HIGHLIGHT_BG[span.highlightColor ?? 'green'];
      ctx.fillRect(cx, baseline - ascent, width, ascent + descent);
    } else if (span.code) {
      const { ascent, descent } = fontBox(ctx, font);
      ctx.fillStyle = p.codeBg;
      ctx.fillRect(cx - 2, baseline - ascent, width + 4, ascent + descent);
    }
    ctx.font = font;
    ctx.fillStyle = colour;
    ctx.fillText(span.text, cx, baseline);
    cx += width;
  }
}

function drawQaRowUnder(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  line: PaintedLine,
  rows: number,
  y: number,
  designW: number,
) {
  const x = TEXT_LEFT;
  if (line.kind === 'question' && line.checked) {
    roundRect(ctx, x - 8, y - 11, designW - 44 + 16, 22 + Math.max(1, rows) * 30.6 + 33.1, ROW_RADIUS);
    ctx.fillStyle = p.qaRowBg;
    ctx.fill();
  } else if (line.kind === 'subQuestion') {
    ctx.fillStyle = p.qaBar;
    ctx.fillRect(x + line.indent * SUBQ_INDENT, y - 2, 2, rows * 22.4 + 4);
  }
}

/** A table as the live card lays it out: equal columns, one clipped line per cell, rules under and between cells. */
function drawTable(ctx: CanvasRenderingContext2D, p: Palette, line: PaintedLine, top: number, designW: number) {
  const table = line.table;
  if (!table) return;
  const width = designW - 2 * TEXT_LEFT;
  const columns = Math.max(1, table.header.length);
  const columnW = (width - 1) / columns;
  const rows = [table.header, ...table.rows];
  const height = tableHeight(line);
  ctx.fillStyle = p.codeBg;
  ctx.fillRect(TEXT_LEFT, top, width, 1 + TABLE_ROW_H);
  ctx.fillStyle = p.border;
  ctx.fillRect(TEXT_LEFT, top, width, 1);
  ctx.fillRect(TEXT_LEFT, top, 1, height);
  for (let r = 0; r < rows.length; r++) ctx.fillRect(TEXT_LEFT, top + 1 + (r + 1) * TABLE_ROW_H - 1, width, 1);
  for (let c = 1; c <= columns; c++) ctx.fillRect(TEXT_LEFT + 1 + c * columnW - 1, top, 1, height);
  const style = STYLES.table;
  rows.forEach((cells, r) => {
    const font = fontOf(r === 0 ? 600 : style.weight, style.px);
    const rowTop = top + 1 + r * TABLE_ROW_H;
    ctx.font = font;
    ctx.fillStyle = r === 0 ? p.text : (p[style.colour] as string);
    const baseline = baselineIn(ctx, font, rowTop, style.lh);
    cells.forEach((cell, c) => {
      if (!cell) return;
      const left = TEXT_LEFT + 1 + c * columnW;
      const inner = columnW - 1 - 2 * TABLE_CELL_PAD;
      const textW = measure(ctx, cell, font);
      const align = table.aligns[c];
      const offset = align === 'center' ? (inner - textW) / 2 : align === 'right' ? inner - textW : 0;
      ctx.save();
      ctx.beginPath();
      ctx.rect(left + TABLE_CELL_PAD, rowTop, Math.max(0, inner), TABLE_ROW_H);
      ctx.clip();
      ctx.fillText(cell, left + TABLE_CELL_PAD + Math.max(0, offset), baseline);
      ctx.restore();
    });
  });
}

// ---- the vertical layout ----

function drawLines(
  ctx: CanvasRenderingContext2D,
  sources: CardLookSources,
  lines: readonly PaintedLine[],
  wraps: readonly (Wrap | undefined)[],
  from: number,
  to: number,
  designW: number,
  startY: number,
  yLimit: number,
  zoom: number,
  options: LinesOptions = {},
): number {
  const p = sources.palette;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  let stoppedAt: number | null = null;
  const end = walkLines(lines, wraps, from, to, startY, !!options.compact, ({ index, line, top, height }) => {
    const style = STYLES[line.kind];
    if (style.px * zoom >= MIN_TEXT_PX) {
      if (line.kind === 'divider') {
        ctx.save();
        ctx.setLineDash([4, 4]);
        ctx.strokeStyle = p.divider;
        ctx.lineWidth = 1;
        const y = Math.round(top + 15.3) + 0.5;
        ctx.beginPath();
        ctx.moveTo(TEXT_LEFT, y);
        ctx.lineTo(designW - TEXT_LEFT, y);
        ctx.stroke();
        ctx.restore();
      } else if (line.kind === 'table') {
        if (top + height > yLimit) {
          stoppedAt = top;
          return false;
        }
        drawTable(ctx, p, line, top, designW);
      } else if (line.spans.length > 0 || line.kind === 'question') {
        const wrap = wraps[index] ?? [line.spans];
        // A line whose first row does not fit gets neither its mark nor its text.
        if (top + style.lh > yLimit) {
          stoppedAt = top;
          return false;
        }
        let x = TEXT_LEFT + line.indent * INDENT_PX;
        drawQaRowUnder(ctx, p, line, wrap.length, top, designW);
        x += drawLinePrefix(ctx, p, line, x, top, zoom);
        if (line.kind === 'question' && line.refs && line.refs.length > 0) {
          const chips = fittingChips(answerChips(ctx, sources.cards, line.refs), x, designW - TEXT_LEFT);
          drawAnswerChips(ctx, p, chips, x, top + height);
        }
        for (let row = 0; row < wrap.length; row++) {
          const rowTop = top + row * style.lh;
          if (rowTop + style.lh > yLimit) {
            stoppedAt = rowTop;
            return false;
          }
          drawSpans(ctx, p, wrap[row]!, line, x, rowTop);
        }
      }
    }
    if (top + height > yLimit) {
      stoppedAt = top + height;
      return false;
    }
    return true;
  });
  return stoppedAt ?? end;
}

// ---- panes ----

function drawQaFrame(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  lines: readonly PaintedLine[],
  from: number,
  top: number,
  height: number,
  designW: number,
  zoom: number,
) {
  ctx.fillStyle = p.qaBg;
  ctx.fillRect(0, top, designW, height);
  ctx.fillStyle = p.border;
  ctx.fillRect(0, top, designW, 1);
  if (17 * zoom < MIN_TEXT_PX || height < 33) return;
  let total = 0;
  let done = 0;
  for (let i = from; i < lines.length; i++) {
    const line = lines[i]!;
    if (line.kind !== 'question') continue;
    total++;
    if (line.checked) done++;
  }
  const headTop = top + 1 + 10;
  const headFont = fontOf(700, 11);
  ctx.font = headFont;
  ctx.fillStyle = p.accentDeep;
  ctx.letterSpacing = '0.66px';
  ctx.fillText('問題', TEXT_LEFT, baselineIn(ctx, headFont, headTop, 16));
  ctx.letterSpacing = '0px';
  const countRight = designW - TEXT_LEFT;
  const trackX = countRight - 42 - 72;
  const trackY = headTop + 16;
  roundRect(ctx, trackX, trackY, 72, 4, 2);
  ctx.fillStyle = p.qaBar;
  ctx.fill();
  if (done > 0 && total > 0) {
    roundRect(ctx, trackX, trackY, (72 * done) / total, 4, 2);
    ctx.fillStyle = p.qaMarkFill;
    ctx.fill();
  }
  const countFont = fontOf(600, 11);
  ctx.font = countFont;
  ctx.fillStyle = p.textMuted;
  ctx.textAlign = 'right';
  ctx.fillText(`${done} / ${total}`, countRight + 0.66, baselineIn(ctx, countFont, headTop, 16));
  ctx.textAlign = 'left';
}

function drawSourceHead(
  ctx: CanvasRenderingContext2D,
  p: Palette,
  y: number,
  width: number,
  closed: boolean,
  zoom: number,
) {
  if (closed) {
    roundRect(ctx, 0.5, y + 0.5, width - 1, 40.4, COLLAPSED_RADIUS);
    ctx.fillStyle = p.srcHeadBand;
    ctx.fill();
    ctx.strokeStyle = p.srcBorder;
    ctx.lineWidth = 1;
    ctx.stroke();
  } else {
    ctx.fillStyle = p.border;
    ctx.fillRect(0, y, width, 1);
    ctx.fillStyle = p.srcHeadBand;
    ctx.fillRect(0, y + 1, width, 39.4);
    ctx.fillStyle = p.srcBorder;
    ctx.fillRect(0, y + 40.4, width, 1);
  }
  if (17 * zoom < MIN_TEXT_PX) return;
  strokeIconMark(
    ctx,
    closed ? 'chevronRight' : 'chevronDown',
    TEXT_LEFT,
    y + (SRC_HEAD_H - CHEVRON_PX) / 2,
    CHEVRON_PX,
    p.accentDeep,
  );
  ctx.fillStyle = p.accentDeep;
  const font = fontOf(600, 13);
  ctx.font = font;
  ctx.fillText('原文', 39, baselineIn(ctx, font, y + (SRC_HEAD_H - 23.4) / 2, 23.4));
}

function clipBelow(ctx: CanvasRenderingContext2D, top: number, designW: number, bottom: number) {
  ctx.beginPath();
  ctx.rect(0, top, designW, Math.max(0, bottom - top));
  ctx.clip();
}

export function sourceHeadIndex(lines: readonly PaintedLine[]): number {
  return lines.findIndex((l) => l.kind === 'sourceHead');
}

export function qaStartIndex(lines: readonly PaintedLine[]): number {
  return lines.findIndex((l) => l.kind === 'question');
}

function qaListTop(paneTop: number): number {
  return paneTop + QA_LIST_OFFSET;
}

/** Height of the title cell: the first line when it is a level-one heading. */
export function titleCellH(titleRows: number): number {
  return 2 + titleRows * STYLES.h1.lh + 14 + 1;
}

/** A card without panes: every line from below the header. */
function drawCardContent(
  ctx: CanvasRenderingContext2D,
  sources: CardLookSources,
  card: Card,
  box: ScreenBox,
  zoom: number,
  headerH: number,
) {
  if (!card.md) return;
  const designW = roundHalfUpW(box.w / zoom);
  const designH = box.h / zoom;
  const contentW = designW - 44;
  if (contentW * zoom < 20 || designH - headerH - BODY_PAD_TOP - BODY_PAD_BOTTOM < 30.6) return;
  const lines = getParsedLines(card);
  const wraps = layoutCard(ctx, card, contentW);
  withCardOrigin(ctx, box, zoom, () =>
    drawLines(
      ctx,
      sources,
      lines,
      wraps,
      0,
      lines.length,
      designW,
      headerH + BODY_PAD_TOP,
      designH - BODY_PAD_BOTTOM,
      zoom,
    ),
  );
}

const roundHalfUpW = (n: number) => Math.floor(n + 0.5);

function withCardOrigin(ctx: CanvasRenderingContext2D, box: ScreenBox, zoom: number, draw: () => void) {
  ctx.save();
  try {
    ctx.translate(box.x, box.y);
    ctx.scale(zoom, zoom);
    draw();
  } finally {
    ctx.restore();
  }
}

interface PaneSplit {
  readonly paneH: number;
  readonly openH: number;
}

/** The pane takes its remembered height, at most what the body leaves under the title cell. */
export function paneSplit(bodyH: number, titleH: number, sourcePaneH: number): PaneSplit {
  const paneH = Math.max(0, Math.min(sourcePaneH, bodyH - titleH - 1));
  return { paneH, openH: Math.max(0, bodyH - titleH - paneH) };
}

/** A card with a title cell, a question pane or a source block. */
function drawCard(
  ctx: CanvasRenderingContext2D,
  sources: CardLookSources,
  card: Card,
  box: ScreenBox,
  zoom: number,
  headerH: number,
  sourcePaneH: number,
) {
  const lines = getParsedLines(card);
  const layout = cardLayout(card);
  const srcIndex = sourceHeadIndex(lines);
  const qaIndex = srcIndex < 0 && layout === 'qa' ? qaStartIndex(lines) : -1;
  const titled = srcIndex < 0 && qaIndex < 0 && (layout === 'titled' || layout === 'qa');
  if (srcIndex < 0 && qaIndex < 0 && !titled) {
    drawCardContent(ctx, sources, card, box, zoom, headerH);
    return;
  }
  const designW = roundHalfUpW(box.w / zoom);
  const designH = box.h / zoom;
  const contentW = designW - 44;
  if (contentW * zoom < 20 || designH <= headerH) return;
  const tooSmall = 17 * zoom < MIN_TEXT_PX;
  const p = sources.palette;
  const wraps = layoutCard(ctx, card, contentW);
  const hasTitle = lines[0]?.kind === 'h1';
  const titleRows = hasTitle ? Math.max(1, wraps[0]?.length ?? 1) : 0;
  const titleH = titleCellH(titleRows);
  const notesTop = headerH + titleH;
  const notesFrom = hasTitle ? 1 : 0;
  const bodyH = designH - headerH;

  withCardOrigin(ctx, box, zoom, () => {
    ctx.fillStyle = p.noteBand;
    ctx.fillRect(0, 0, designW, notesTop - 1);
    ctx.fillStyle = p.border;
    ctx.fillRect(0, notesTop - 1, designW, 1);
    if (hasTitle && !tooSmall) drawLines(ctx, sources, lines, wraps, 0, 1, designW, headerH + 2, notesTop, zoom);

    const clipped = (top: number, bottom: number, draw: () => void) => {
      ctx.save();
      try {
        clipBelow(ctx, top, designW, bottom);
        draw();
      } finally {
        ctx.restore();
      }
    };

    if (qaIndex >= 0) {
      const { paneH, openH } = paneSplit(bodyH, titleH, sourcePaneH);
      if (!tooSmall && openH > 10) {
        clipped(notesTop, notesTop + openH, () =>
          drawLines(ctx, sources, lines, wraps, notesFrom, qaIndex, designW, notesTop + 10, notesTop + openH, zoom),
        );
      }
      const paneTop = notesTop + openH;
      drawQaFrame(ctx, p, lines, qaIndex, paneTop, paneH, designW, zoom);
      if (!tooSmall) {
        clipped(paneTop, paneTop + paneH, () =>
          drawLines(
            ctx,
            sources,
            lines,
            wraps,
            qaIndex,
            lines.length,
            designW,
            qaListTop(paneTop),
            paneTop + paneH,
            zoom,
          ),
        );
      }
      return;
    }
    if (srcIndex < 0) {
      if (!tooSmall) {
        clipped(notesTop, designH, () =>
          drawLines(
            ctx,
            sources,
            lines,
            wraps,
            notesFrom,
            lines.length,
            designW,
            notesTop + 10,
            designH - SRC_BODY_PAD_BOTTOM,
            zoom,
          ),
        );
      }
      return;
    }
    const head = lines[srcIndex]!;
    if (head.collapsed) {
      let notesEnd = notesTop + 10;
      clipped(notesTop, designH, () => {
        notesEnd = tooSmall
          ? walkLines(lines, wraps, notesFrom, srcIndex, notesTop + 10, false, () => true)
          : drawLines(
              ctx,
              sources,
              lines,
              wraps,
              notesFrom,
              srcIndex,
              designW,
              notesTop + 10,
              designH - SRC_BODY_PAD_BOTTOM,
              zoom,
            );
      });
      const panelTop = notesEnd + 12;
      if (panelTop + SRC_HEAD_H <= designH) drawSourceHead(ctx, p, panelTop, designW, true, zoom);
      return;
    }
    const { paneH: sourceH, openH: notesH } = paneSplit(bodyH, titleH, sourcePaneH);
    if (!tooSmall && notesH > 10) {
      clipped(notesTop, notesTop + notesH, () =>
        drawLines(ctx, sources, lines, wraps, notesFrom, srcIndex, designW, notesTop + 10, notesTop + notesH, zoom),
      );
    }
    const paneTop = notesTop + notesH;
    ctx.fillStyle = sourcePaneFill(card.metadata.color, p, sources.forcedColours) ?? p.srcPaper;
    ctx.fillRect(0, paneTop, designW, sourceH);
    drawSourceHead(ctx, p, paneTop, designW, false, zoom);
    if (!tooSmall && sourceH - SRC_HEAD_H > 10) {
      const paneBottom = paneTop + sourceH;
      clipped(paneTop + SRC_HEAD_H, paneBottom, () =>
        drawLines(
          ctx,
          sources,
          lines,
          wraps,
          srcIndex + 1,
          lines.length,
          designW,
          paneTop + SRC_HEAD_H + 10,
          paneBottom - SRC_BODY_PAD_BOTTOM,
          zoom,
          {
            compact: true,
          },
        ),
      );
    }
  });
}

/** The drawing surface's entry point for the full look. */
export function drawFullLook(
  ctx: CanvasRenderingContext2D,
  sources: CardLookSources,
  card: Card,
  collapsed: boolean,
  box: ScreenBox,
  zoom: number,
  sourcePaneH: number,
) {
  if (!collapsed) {
    drawCard(ctx, sources, card, box, zoom, cardHeaderH(card), sourcePaneH);
    return;
  }
  const title = firstLineTitle(card.md) || '(空白卡片)';
  const px = Math.min(14, Math.max(8, 14 * zoom));
  const font = `600 ${px}px ${FONT_FAMILY}`;
  ctx.save();
  ctx.beginPath();
  ctx.rect(box.x + 4, box.y, Math.max(0, box.w - 8), box.h);
  ctx.clip();
  ctx.font = font;
  ctx.fillStyle = sources.palette.text;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  ctx.fillText(title, box.x + 8, box.y + box.h / 2);
  ctx.restore();
}
