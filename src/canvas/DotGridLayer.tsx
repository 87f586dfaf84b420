import { memo, useLayoutEffect, useRef } from 'react';
import type { Camera } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { boardFrames } from './frameLoop';
import { devicePixelRatioOf, sizeBackingStore } from './paint/drawCanvasLayer';
import { subscribeBoardLook, pal } from '../card';

export const DOT_STEP = 22;
export const DOT_FADE_FROM = 0.4;
export const DOT_FADE_TO = 0.65;

export function dotOpacity(zoom: number): number {
  return Math.min(1, Math.max(0, (zoom - DOT_FADE_FROM) / (DOT_FADE_TO - DOT_FADE_FROM)));
}

/** Non-negative remainder. */
const mod = (a: number, m: number) => ((a % m) + m) % m;

interface Size {
  readonly w: number;
  readonly h: number;
}

/** A canvas of one row of dots, drawn once per frame and copied to every row. */
interface DotRow {
  readonly canvas: HTMLCanvasElement;
  /** The device rows the last paint drew on, to clear just those. */
  drawnRows: number[];
  drawnRadius: number;
}

/**
 * Paints the dots of one frame: one every board step, centred in its square, on whole device pixels. A dot is
 * a square two pixels wide, its corners cut at higher pixel ratios. Hidden where the dots have faded out. A web
 * view drawing on the CPU would resample every pixel of the window to scale a CSS pattern; here only the dots
 * are drawn.
 */
export function paintDotGrid(
  canvas: HTMLCanvasElement,
  row: DotRow,
  camera: Camera,
  size: Size,
  dpr: number,
  rgb: string,
): void {
  const alpha = dotOpacity(camera.zoom);
  const shown = alpha > 0 && size.w > 0 && size.h > 0;
  canvas.style.display = shown ? '' : 'none';
  if (!shown) return;
  const resized = sizeBackingStore(canvas, size.w, size.h, dpr);
  const { width, height } = canvas;
  const radius = Math.max(1, Math.round(dpr));
  // Sizing a canvas clears it: the row is drawn anew each paint.
  row.canvas.width = width;
  row.canvas.height = 2 * radius;
  const ctx = canvas.getContext('2d');
  const rowCtx = row.canvas.getContext('2d');
  if (!ctx || !rowCtx) return;

  ctx.setTransform(1, 0, 0, 1, 0, 0);
  if (!resized) for (const y of row.drawnRows) ctx.clearRect(0, y - row.drawnRadius, width, 2 * row.drawnRadius);
  row.drawnRows = [];
  row.drawnRadius = radius;

  const step = DOT_STEP * camera.zoom * dpr;
  // The first dot centre before the window's edge, whose dot may reach into it.
  const first = (offset: number) => mod(offset * dpr + step / 2, step) - step;
  const cut = Math.floor(radius / 2);
  rowCtx.fillStyle = `rgba(${rgb}, ${alpha})`;
  rowCtx.beginPath();
  for (let x = first(camera.x); x < width + radius; x += step) {
    const cx = Math.round(x);
    rowCtx.rect(cx - radius, cut, 2 * radius, 2 * (radius - cut));
    if (cut > 0) rowCtx.rect(cx - radius + cut, 0, 2 * (radius - cut), 2 * radius);
  }
  rowCtx.fill();

  for (let y = first(camera.y); y < height + radius; y += step) {
    const cy = Math.round(y);
    ctx.drawImage(row.canvas, 0, cy - radius);
    row.drawnRows.push(cy);
  }
}

/**
 * The board's dot grid, painted in the overlay phase of the board's frame with the frame's camera; a pan or
 * zoom renders nothing.
 */
export const DotGridLayer = memo(function DotGridLayer({ size }: { size: Size }) {
  const grid = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const canvas = grid.current;
    if (!canvas) return;
    const row: DotRow = { canvas: document.createElement('canvas'), drawnRows: [], drawnRadius: 0 };
    const paint = () => {
      const camera = currentCamera();
      boardFrames.noteCamera('grid', camera);
      paintDotGrid(canvas, row, camera, size, devicePixelRatioOf(), pal().dotRgb);
    };
    const job = boardFrames.job('overlays', paint);
    paint();
    const stops = [useCameraStore.subscribe(job.mark), subscribeBoardLook(job.mark), job.stop];
    return () => stops.forEach((stop) => stop());
  }, [size]);
  return (
    <canvas
      ref={grid}
      className="vellora-dot-grid"
      aria-hidden="true"
      style={{ position: 'absolute', left: 0, top: 0, width: size.w, height: size.h, pointerEvents: 'none' }}
    />
  );
});
