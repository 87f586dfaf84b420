// The lifted card's shadow, drawn once per theme into an image and shown as a nine-slice border image.
// A CSS blur is worked out again for every repainted part of the card: on a web view drawing on the CPU that
// costs more than the rest of a key's frame. An image is only copied. It is drawn from the shadow token with the
// canvas's blur, which has the same meaning as the style sheet's (a Gaussian of half the blur radius), so the
// token stays the one source of the look.

import type { CSSProperties } from 'react';
import { devicePixelRatioOf } from '../../canvas';

export const LIFTED_SHADOW_TOKEN = '--ko-shadow-board-card-lifted';

export interface ShadowLayer {
  readonly x: number;
  readonly y: number;
  readonly blur: number;
  readonly color: string;
}

/** The layers of a `box-shadow` value of outer shadows without spread; null for anything else. */
export function parseShadow(value: string): ShadowLayer[] | null {
  const layers: ShadowLayer[] = [];
  for (const part of value.trim().split(/,(?![^(]*\))/)) {
    const colour = /(rgba?|hsla?)\([^)]*\)|#[0-9a-f]{3,8}\b|\b[a-z]+$/i.exec(part.trim());
    if (!colour) return null;
    const lengths = part.replace(colour[0], '').trim().split(/\s+/);
    if (lengths.length < 2 || lengths.length > 3) return null;
    const [x, y, blur = 0] = lengths.map((length) => (/^-?\d*\.?\d+(px)?$/.test(length) ? parseFloat(length) : NaN));
    if (x === undefined || y === undefined || ![x, y, blur].every(Number.isFinite) || blur < 0) return null;
    layers.push({ x, y, blur, color: colour[0] });
  }
  return layers.length > 0 ? layers : null;
}

interface Sides {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/**
 * Where the shadow changes around a card's edges: `outside` how far it reaches beyond the card, `inside` how far
 * in from each edge the blurred edge of the offset shadow runs. A blur fades out within three standard deviations.
 */
export function shadowReach(layers: readonly ShadowLayer[]): { outside: Sides; inside: Sides } {
  const most = (side: (layer: ShadowLayer, reach: number) => number) =>
    Math.max(0, ...layers.map((layer) => Math.ceil(side(layer, 1.5 * layer.blur))));
  return {
    outside: {
      top: most((l, r) => r - l.y),
      right: most((l, r) => r + l.x),
      bottom: most((l, r) => r + l.y),
      left: most((l, r) => r - l.x),
    },
    inside: {
      top: most((l, r) => r + l.y),
      right: most((l, r) => r - l.x),
      bottom: most((l, r) => r - l.y),
      left: most((l, r) => r + l.x),
    },
  };
}

/** One shadow image and the border-image style that lays it around a card. */
export interface DrawnShadow {
  readonly style: CSSProperties;
  /** The narrowest card the nine slices fit: a narrower one keeps the style sheet's blur. */
  readonly minW: number;
}

/**
 * Draws the shadow at `scale` image pixels a CSS pixel, around a box one pixel wider than its two corners need.
 * Its height is `h` when given (a card too short for the slices: the image then fits that height only), else one
 * pixel taller than its corners need.
 */
export function drawShadow(layers: readonly ShadowLayer[], scale: number, h: number | null = null): DrawnShadow | null {
  const { outside, inside } = shadowReach(layers);
  const boxW = inside.left + inside.right + 1;
  const boxH = h ?? inside.top + inside.bottom + 1;
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil((outside.left + boxW + outside.right) * scale);
  canvas.height = Math.ceil((outside.top + boxH + outside.bottom) * scale);
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  const box = [outside.left * scale, outside.top * scale, boxW * scale, boxH * scale] as const;
  ctx.fillStyle = '#000';
  // The first layer lies on top. Shadow blur and offsets are in image pixels whatever the transform.
  for (const layer of [...layers].reverse()) {
    ctx.shadowColor = layer.color;
    ctx.shadowBlur = layer.blur * scale;
    ctx.shadowOffsetX = layer.x * scale;
    ctx.shadowOffsetY = layer.y * scale;
    ctx.fillRect(...box);
  }
  // An outer shadow shows nowhere under the card.
  ctx.shadowColor = 'transparent';
  ctx.clearRect(...box);
  const right = outside.right + inside.right;
  const left = outside.left + inside.left;
  // A short card's image has no middle row: its two halves meet, and its last partial pixel lies just outside.
  const top = h === null ? outside.top + inside.top : Math.floor(canvas.height / 2) / scale;
  const bottom = h === null ? outside.bottom + inside.bottom : canvas.height / scale - top;
  const below = h === null ? outside.bottom : canvas.height / scale - outside.top - h;
  const slice = (length: number) => Math.round(length * scale);
  return {
    style: {
      borderImageSource: `url(${canvas.toDataURL()})`,
      borderImageSlice: `${slice(top)} ${slice(right)} ${slice(bottom)} ${slice(left)}`,
      borderImageWidth: `${top}px ${right}px ${bottom}px ${left}px`,
      borderImageOutset: `${outside.top}px ${outside.right}px ${below}px ${outside.left}px`,
      borderImageRepeat: 'stretch',
    },
    minW: boxW,
  };
}

interface ThemeShadow {
  readonly layers: readonly ShadowLayer[];
  readonly minH: number;
  readonly sliced: DrawnShadow;
  /** Images of cards too short for the slices, by height; the latest few. */
  readonly short: Map<number, DrawnShadow | null>;
}

const SHORT_KEPT = 32;
const themes = new Map<string, ThemeShadow | null>();

/**
 * The lifted shadow's border-image style for a card of `w` × `h` in the theme `theme`, or null where the style
 * sheet's blur stays (a card narrower than the slices, a token the image cannot follow, no 2-D canvas). The image
 * is made once per theme and pixel ratio, and once per height for cards too short for its slices.
 */
export function liftedShadowStyle(theme: string, w: number, h: number): CSSProperties | null {
  const scale = devicePixelRatioOf();
  const key = `${theme}|${scale}`;
  let shadow = themes.get(key);
  if (shadow === undefined) {
    const layers = parseShadow(getComputedStyle(document.documentElement).getPropertyValue(LIFTED_SHADOW_TOKEN));
    const sliced = layers && drawShadow(layers, scale);
    const { inside } = shadowReach(layers ?? []);
    shadow = layers && sliced ? { layers, minH: inside.top + inside.bottom + 1, sliced, short: new Map() } : null;
    themes.set(key, shadow);
  }
  if (!shadow || w < shadow.sliced.minW) return null;
  if (h >= shadow.minH) return shadow.sliced.style;
  let short = shadow.short.get(h);
  if (short === undefined) {
    short = drawShadow(shadow.layers, scale, h);
    if (shadow.short.size >= SHORT_KEPT) shadow.short.delete(shadow.short.keys().next().value!);
    shadow.short.set(h, short);
  }
  return short?.style ?? null;
}
