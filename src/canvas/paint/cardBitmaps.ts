// Small cards' painted looks kept as bitmaps while the zoom holds still: a pan over a thousand far cards
// then copies each card's pixels instead of laying out and drawing its title, bars and badges again. The
// bitmaps share a few large sheets, since making a canvas and its context costs far more than a copy.

import type { Card } from '../../store/types';

/** Larger cards are few on screen and cheaper to paint than to keep. */
export const MAX_BITMAP_SIDE = 256;
const SHEET_SIDE = 1024;
const MAX_SHEETS = 16;
/** New bitmaps per paint, so that the first paint at a new zoom costs about what a plain paint costs. */
export const NEW_BITMAPS_PER_PAINT = 150;

export interface CardBitmap {
  readonly sheet: HTMLCanvasElement;
  /** Place and size on the sheet, in device pixels. */
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

interface Entry {
  readonly key: string;
  readonly bitmap: CardBitmap;
}

interface Sheet {
  readonly canvas: HTMLCanvasElement;
  readonly ctx: CanvasRenderingContext2D;
}

let generation: readonly unknown[] = [];
let entries = new Map<Card, Entry>();
const sheets: Sheet[] = [];
// Shelf packing: cells fill a row left to right; a row is as tall as its tallest cell.
let sheetIndex = 0;
let rowX = 0;
let rowY = 0;
let rowH = 0;
let madeThisPaint = 0;

function clearAll(): void {
  entries = new Map();
  sheetIndex = 0;
  rowX = rowY = rowH = 0;
}

/**
 * Starts a paint whose bitmaps are good for everything in `inputs` (zoom, pixel ratio, palette, settings):
 * bitmaps made under other inputs are dropped.
 */
export function beginBitmapPaint(inputs: readonly unknown[]): void {
  madeThisPaint = 0;
  if (inputs.length === generation.length && inputs.every((v, i) => v === generation[i])) return;
  generation = inputs;
  clearAll();
}

function sheetAt(index: number): Sheet | null {
  let sheet = sheets[index];
  if (!sheet) {
    if (typeof document === 'undefined') return null;
    const canvas = document.createElement('canvas');
    canvas.width = SHEET_SIDE;
    canvas.height = SHEET_SIDE;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    sheet = { canvas, ctx };
    sheets[index] = sheet;
  }
  return sheet;
}

/** A free cell of w × h device pixels; when every sheet is full, all bitmaps are dropped and packing starts over. */
function allocate(w: number, h: number): { sheet: Sheet; x: number; y: number } | null {
  if (rowX + w > SHEET_SIDE) {
    rowY += rowH;
    rowX = rowH = 0;
  }
  if (rowY + h > SHEET_SIDE) {
    sheetIndex++;
    rowX = rowY = rowH = 0;
  }
  if (sheetIndex >= MAX_SHEETS) clearAll();
  const sheet = sheetAt(sheetIndex);
  if (!sheet) return null;
  const cell = { sheet, x: rowX, y: rowY };
  rowX += w + 1;
  rowH = Math.max(rowH, h + 1);
  return cell;
}

/** The card's bitmap for `key` (what else its look depends on), if one is kept. */
export function keptCardBitmap(card: Card, key: string): CardBitmap | null {
  const found = entries.get(card);
  return found?.key === key ? found.bitmap : null;
}

/**
 * Makes the card's bitmap for `key` unless it is kept or none may be made now: `paint` paints into a cell
 * of `w` × `h` device pixels whose top left corner is `(x, y)` in the context's pixel-ratio units.
 */
export function makeCardBitmap(
  card: Card,
  key: string,
  w: number,
  h: number,
  dpr: number,
  paint: (ctx: CanvasRenderingContext2D, x: number, y: number) => void,
): void {
  if (entries.get(card)?.key === key) return;
  if (madeThisPaint >= NEW_BITMAPS_PER_PAINT || w > MAX_BITMAP_SIDE || h > MAX_BITMAP_SIDE || w < 1 || h < 1) return;
  const cell = allocate(w, h);
  if (!cell) return;
  madeThisPaint++;
  const { ctx, canvas } = cell.sheet;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(cell.x, cell.y, w, h);
  ctx.beginPath();
  ctx.rect(cell.x, cell.y, w, h);
  ctx.clip();
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  try {
    paint(ctx, cell.x / dpr, cell.y / dpr);
  } finally {
    ctx.restore();
  }
  entries.set(card, { key, bitmap: { sheet: canvas, x: cell.x, y: cell.y, w, h } });
}
