// The icon set's marks drawn on the board's canvas, so a painted card shows the same marks as the live one.
import { ICON_PATHS } from '../../lib';

export type IconMark = keyof typeof ICON_PATHS;

const paths = new Map<IconMark, Path2D>();

/** Strokes the mark in a square of `size` world pixels whose top-left corner is (x, y). */
export function strokeIconMark(
  ctx: CanvasRenderingContext2D,
  mark: IconMark,
  x: number,
  y: number,
  size: number,
  colour: string,
): void {
  let path = paths.get(mark);
  if (!path) {
    path = new Path2D(ICON_PATHS[mark]);
    paths.set(mark, path);
  }
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(size / 24, size / 24);
  ctx.strokeStyle = colour;
  ctx.lineWidth = 2;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.stroke(path);
  ctx.restore();
}
