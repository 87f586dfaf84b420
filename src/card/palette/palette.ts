// Colours of everything painted on the board. The light and dark values equal the style tokens of the
// two themes; the forced-colour values come from the system colours.

import { boardLook, systemColor, themeAccentColor } from './boardLook';

export interface Palette {
  readonly surfaceRgb: readonly [number, number, number];
  readonly surface2Rgb: readonly [number, number, number];
  readonly cardFill: string;
  readonly cardStroke: string;
  readonly draftPaper: string;
  readonly draftBorder: string;
  readonly text: string;
  readonly textBody: string;
  readonly textQuote: string;
  readonly textMuted: string;
  readonly divider: string;
  readonly greekBar: string;
  readonly greekHead: string;
  readonly codeBg: string;
  readonly todoBox: string;
  readonly hrLine: string;
  readonly accent: string;
  readonly accentDeep: string;
  readonly accentBg: string;
  readonly backlinkBg: string;
  readonly link: string;
  readonly srcPaper: string;
  readonly noteBand: string;
  readonly srcHeadBand: string;
  readonly border: string;
  readonly srcBorder: string;
  readonly qaBg: string;
  readonly qaBar: string;
  readonly onAccent: string;
  readonly qaMarkLine: string;
  readonly qaMarkText: string;
  readonly qaMarkFill: string;
  readonly qaRowBg: string;
  readonly qaRefBg: string;
  readonly text2: string;
  readonly danger: string;
  readonly dangerBg: string;
  readonly dotRgb: string;
}

export const LIGHT: Palette = {
  surfaceRgb: [255, 255, 255],
  surface2Rgb: [250, 250, 250],
  cardFill: '#ffffff',
  cardStroke: '#e8e8ed',
  draftPaper: '#f8f8f6',
  draftBorder: '#b6b6b8',
  text: '#1d1d1f',
  textBody: '#3a3a3c',
  textQuote: '#5b5b6b',
  textMuted: '#86868b',
  divider: '#c9cdd4',
  greekBar: 'rgba(60, 60, 67, 0.26)',
  greekHead: 'rgba(29, 29, 31, 0.48)',
  codeBg: '#f3f4f6',
  todoBox: '#9ca3af',
  hrLine: '#c8c8d0',
  accent: '#8b5a71',
  accentDeep: '#6e4459',
  accentBg: 'rgba(139, 90, 113, 0.12)',
  backlinkBg: 'rgba(139, 90, 113, 0.10)',
  link: '#8e8e93',
  srcPaper: '#fbfaf8',
  noteBand: 'rgba(0, 0, 0, 0)',
  srcHeadBand: 'rgba(139, 90, 113, 0.12)',
  border: 'rgba(60, 60, 67, 0.14)',
  srcBorder: '#e2e4e2',
  qaBg: '#fafafa',
  qaBar: '#e2d8dc',
  onAccent: '#ffffff',
  qaMarkLine: '#c3b1b9',
  qaMarkText: '#6e5a63',
  qaMarkFill: '#8b5a71',
  qaRowBg: 'rgba(139, 90, 113, 0.06)',
  qaRefBg: '#ece2e7',
  text2: '#636366',
  danger: '#d70015',
  dangerBg: '#fdecee',
  dotRgb: '212, 212, 218',
};

export const DARK: Palette = {
  surfaceRgb: [35, 35, 38],
  surface2Rgb: [28, 28, 31],
  cardFill: '#232326',
  cardStroke: '#3a3a3e',
  draftPaper: '#2a2a2d',
  draftBorder: '#5a5a60',
  text: '#f2f2f5',
  textBody: '#d4d4d8',
  textQuote: '#aeaeb2',
  textMuted: '#98989d',
  divider: '#4a4a50',
  greekBar: 'rgba(235, 235, 245, 0.22)',
  greekHead: 'rgba(242, 242, 245, 0.5)',
  codeBg: '#2c2c30',
  todoBox: '#7c7c84',
  hrLine: '#4a4a50',
  accent: '#d39bb5',
  accentDeep: '#e6bfd0',
  accentBg: 'rgba(148, 98, 122, 0.24)',
  backlinkBg: 'rgba(148, 98, 122, 0.22)',
  link: '#6c6c72',
  srcPaper: '#1c1c1f',
  noteBand: 'rgba(0, 0, 0, 0)',
  srcHeadBand: 'rgba(148, 98, 122, 0.24)',
  border: 'rgba(235, 235, 245, 0.14)',
  srcBorder: '#3a3a3e',
  qaBg: '#1c1c1f',
  qaBar: '#3a3037',
  onAccent: '#ffffff',
  qaMarkLine: '#674958',
  qaMarkText: '#c4a8b5',
  qaMarkFill: '#94627a',
  qaRowBg: 'rgba(139, 90, 113, 0.06)',
  qaRefBg: '#45363f',
  text2: '#aeaeb2',
  danger: '#ff6b62',
  dangerBg: 'rgba(255, 69, 58, 0.16)',
  dotRgb: '82, 82, 90',
};

/** The first three integers of a colour text; 0, 0, 0 when there are none. */
export function colourNumbers(colour: string): [number, number, number] {
  const n = (colour.match(/\d+/g) ?? []).slice(0, 3).map(Number);
  return [n[0] ?? 0, n[1] ?? 0, n[2] ?? 0];
}

export function forcedPalette(bg: string, fg: string, gray: string, hi: string): Palette {
  const fgKeys = [
    'cardStroke',
    'draftBorder',
    'text',
    'textBody',
    'textQuote',
    'greekBar',
    'greekHead',
    'todoBox',
    'accentDeep',
    'link',
    'border',
    'srcBorder',
    'qaBar',
    'qaMarkLine',
    'qaMarkText',
    'text2',
    'danger',
  ] as const;
  const bgKeys = [
    'cardFill',
    'draftPaper',
    'codeBg',
    'accentBg',
    'backlinkBg',
    'srcPaper',
    'noteBand',
    'srcHeadBand',
    'qaBg',
    'onAccent',
    'qaRowBg',
    'qaRefBg',
    'dangerBg',
  ] as const;
  const entries: Record<string, unknown> = { textMuted: gray, divider: gray, hrLine: gray, accent: hi, qaMarkFill: hi };
  for (const key of fgKeys) entries[key] = fg;
  for (const key of bgKeys) entries[key] = bg;
  entries.surfaceRgb = colourNumbers(bg);
  entries.surface2Rgb = colourNumbers(bg);
  entries.dotRgb = colourNumbers(gray).join(', ');
  return entries as unknown as Palette;
}

let forced: { key: string; palette: Palette } | null = null;

export function isForcedColors(): boolean {
  return boardLook().forced;
}

/** The palette of the current look; the forced one is built once per set of system colours. */
export function pal(): Palette {
  const look = boardLook();
  if (look.forced) {
    if (!forced || forced.key !== look.forcedKey) {
      const palette = forcedPalette(
        systemColor('Canvas'),
        systemColor('CanvasText'),
        systemColor('GrayText'),
        systemColor('Highlight'),
      );
      forced = { key: look.forcedKey, palette };
    }
    return forced.palette;
  }
  return look.resolved === 'dark' ? DARK : LIGHT;
}

/** Selection and accented links: the system highlight under forced colours, else the accent in its theme shade. */
export function selectColor(): string {
  if (isForcedColors()) return pal().accent;
  return themeAccentColor() ?? pal().accent;
}

const HEX_RE = /^#?([0-9a-f]{6})$/i;

/** The one reading of a card colour, shared by live and painted cards: "#" (optional) and six hex digits. */
export function readCardColour(colour: unknown): [number, number, number] | null {
  if (typeof colour !== 'string') return null;
  const m = HEX_RE.exec(colour.trim());
  if (!m) return null;
  const hex = m[1]!;
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

function mix(colour: [number, number, number], surface: readonly [number, number, number]): string {
  const [r, g, b] = colour.map((c, i) => Math.round(c * 0.22 + surface[i]! * 0.78));
  return `rgb(${r}, ${g}, ${b})`;
}

/**
 * A card's fill: its colour mixed onto the surface, or the plain card fill (no colour, unreadable, forced). A
 * paint passes the palette and mode of its snapshot; the current ones otherwise.
 */
export function cardBgFill(colour: unknown, palette?: Palette, forced = isForcedColors()): string {
  const p = palette ?? pal();
  const rgb = forced ? null : readCardColour(colour);
  return rgb ? mix(rgb, p.surfaceRgb) : p.cardFill;
}

export function sourcePaneFill(colour: unknown, palette?: Palette, forced = isForcedColors()): string | null {
  const rgb = forced ? null : readCardColour(colour);
  return rgb ? mix(rgb, (palette ?? pal()).surface2Rgb) : null;
}
