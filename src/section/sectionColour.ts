const HEX6_RE = /^#([0-9a-f]{6})$/i;

/** The colour at an opacity; a colour that is not "#" and six hex digits is used as it is. */
export function hexWithAlpha(colour: string, alpha: number): string {
  const m = HEX6_RE.exec(colour);
  if (!m) return colour;
  const n = parseInt(m[1]!, 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}
