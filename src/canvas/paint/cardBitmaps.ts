// Small cards' painted looks kept as bitmaps: a pan over a thousand far cards then copies each card's pixels
// instead of laying out and drawing its title, bars and badges again, and while the zoom moves a card's latest
// bitmap, made at a nearby zoom, stands in scaled until one at the new zoom is made. The bitmaps share a few
// large sheets, since making a canvas and its context costs far more than a copy.

import type { Card } from '../../store';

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
  /** The zoom it was painted at. */
  readonly zoom: number;
}

interface Entry {
  readonly key: string;
  readonly bitmap: CardBitmap;
}

interface Sheet {
  readonly canvas: HTMLCanvasElement;
  readonly ctx: CanvasRenderingContext2D;
}

/** The kept bitmaps, their sheets and where packing goes on; one per page, kept by the board's frame loop. */
export interface BitmapState {
  generation: readonly unknown[];
  entries: Map<Card, Entry>;
  readonly sheets: Sheet[];
  // Shelf packing: cells fill a row left to right; a row is as tall as its tallest cell.
  sheetIndex: number;
  rowX: number;
  rowY: number;
  rowH: number;
  /** New bitmaps this paint may still make. */
  budgetLeft: number;
}

export function createBitmapState(): BitmapState {
  return { generation: [], entries: new Map(), sheets: [], sheetIndex: 0, rowX: 0, rowY: 0, rowH: 0, budgetLeft: 0 };
}

function clearAll(state: BitmapState): void {
  state.entries = new Map();
  state.sheetIndex = 0;
  state.rowX = state.rowY = state.rowH = 0;
}

/**
 * Starts a paint whose bitmaps are good for everything in `inputs` (pixel ratio, palette, settings): bitmaps
 * made under other inputs are dropped. At most `budget` bitmaps may be made in it.
 */
export function beginBitmapPaint(state: BitmapState, inputs: readonly unknown[], budget = NEW_BITMAPS_PER_PAINT): void {
  state.budgetLeft = budget;
  if (inputs.length === state.generation.length && inputs.every((v, i) => v === state.generation[i])) return;
  state.generation = inputs;
  clearAll(state);
}

function sheetAt(state: BitmapState, index: number): Sheet | null {
  let sheet = state.sheets[index];
  if (!sheet) {
    if (typeof document === 'undefined') return null;
    const canvas = document.createElement('canvas');
    canvas.width = SHEET_SIDE;
    canvas.height = SHEET_SIDE;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    sheet = { canvas, ctx };
    state.sheets[index] = sheet;
  }
  return sheet;
}

/**
 * A free cell of w × h device pixels. The sheets are filled in turn; when every one is full, packing starts
 * over on the one filled longest ago and the bitmaps on it are dropped, so that the latest ones stay.
 */
function allocate(state: BitmapState, w: number, h: number): { sheet: Sheet; x: number; y: number } | null {
  if (state.rowX + w > SHEET_SIDE) {
    state.rowY += state.rowH;
    state.rowX = state.rowH = 0;
  }
  if (state.rowY + h > SHEET_SIDE) {
    state.sheetIndex = (state.sheetIndex + 1) % MAX_SHEETS;
    state.rowX = state.rowY = state.rowH = 0;
    const reused = state.sheets[state.sheetIndex]?.canvas;
    if (reused)
      for (const [card, entry] of state.entries) if (entry.bitmap.sheet === reused) state.entries.delete(card);
  }
  const sheet = sheetAt(state, state.sheetIndex);
  if (!sheet) return null;
  const cell = { sheet, x: state.rowX, y: state.rowY };
  state.rowX += w + 1;
  state.rowH = Math.max(state.rowH, h + 1);
  return cell;
}

/**
 * The card's bitmap for `key` (what else its look depends on), if one is kept, made at `zoom` or, with `reach`
 * above 1, at a zoom at most that factor away. A card keeps only its latest bitmap.
 */
export function keptCardBitmap(
  state: BitmapState,
  card: Card,
  key: string,
  zoom: number,
  reach = 1,
): CardBitmap | null {
  const found = state.entries.get(card);
  if (found?.key !== key) return null;
  const ratio = found.bitmap.zoom / zoom;
  return ratio <= reach && ratio >= 1 / reach ? found.bitmap : null;
}

/** Whether a new bitmap may still be made in this paint. */
export function mayMakeBitmap(state: BitmapState): boolean {
  return state.budgetLeft > 0;
}

/**
 * Makes the card's bitmap for `key` at `zoom` unless it is kept or none may be made now: `paint` paints into a
 * cell of `w` × `h` device pixels whose top left corner is `(x, y)` in the context's pixel-ratio units.
 */
export function makeCardBitmap(
  state: BitmapState,
  card: Card,
  key: string,
  zoom: number,
  w: number,
  h: number,
  dpr: number,
  paint: (ctx: CanvasRenderingContext2D, x: number, y: number) => void,
): void {
  if (keptCardBitmap(state, card, key, zoom)) return;
  if (!mayMakeBitmap(state) || w > MAX_BITMAP_SIDE || h > MAX_BITMAP_SIDE || w < 1 || h < 1) return;
  const cell = allocate(state, w, h);
  if (!cell) return;
  state.budgetLeft--;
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
  state.entries.set(card, { key, bitmap: { sheet: canvas, x: cell.x, y: cell.y, w, h, zoom } });
}
