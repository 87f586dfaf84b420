// Colour arithmetic on "#rrggbb" texts: WCAG 2.x contrast and the rgba() form at an opacity.

const HEX = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

function channels(colour: unknown): [number, number, number] | null {
  const match = typeof colour === 'string' ? HEX.exec(colour) : null;
  if (!match) return null;
  return [parseInt(match[1]!, 16), parseInt(match[2]!, 16), parseInt(match[3]!, 16)];
}

function luminance([r, g, b]: [number, number, number]): number {
  const linear = (v: number) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The contrast ratio of two "#rrggbb" colours, 1 to 21; 0 when either is not in that form. */
export function contrastRatio(a: unknown, b: unknown): number {
  const ca = channels(a);
  const cb = channels(b);
  if (!ca || !cb) return 0;
  const la = luminance(ca);
  const lb = luminance(cb);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** "#rrggbb" at an opacity as "rgba(r, g, b, a)"; any other text comes back unchanged. */
export function withOpacity(colour: string, opacity: number): string {
  const c = channels(colour);
  return c ? `rgba(${c[0]}, ${c[1]}, ${c[2]}, ${opacity})` : colour;
}
