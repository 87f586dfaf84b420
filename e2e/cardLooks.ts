import { execFile } from 'node:child_process';

// Cards whose painted and live looks the browser and desktop tests compare.

export interface CardLook {
  readonly name: string;
  readonly card: {
    readonly id: string;
    readonly md: string;
    readonly metadata: Record<string, unknown>;
    readonly createdAt: number;
    readonly updatedAt: number;
  };
  readonly placement: { cardId: string; x: number; y: number; width: number; height: number };
}

/** Share of drawn pixels allowed no match within one pixel: glyph edges the two text engines place apart. */
export const PIXEL_TOLERANCE = 0.08;

function look(
  name: string,
  md: string,
  width: number,
  height: number,
  metadata: Record<string, unknown> = {},
): CardLook {
  const id = `look-${name}`;
  return {
    name,
    card: { id, md, metadata, createdAt: 1, updatedAt: 1 },
    placement: { cardId: id, x: 0, y: 0, width, height },
  };
}

const SPLIT_MD = [
  '# 閱讀筆記',
  '',
  '這一段是筆記,寫下讀到的重點。',
  '',
  '- [?] 作者的主要論點是什麼?',
  '- [?] 這和上一本書有什麼不同?',
  '',
  '<details data-tavik="source" open>',
  '<summary>原文</summary>',
  '',
  '原文的第一段,放在來源區裡。',
  '',
  'Second paragraph of the source.',
  '</details>',
].join('\n');

export const SPLIT_CARD = look('split', SPLIT_MD, 480, 560, { sourcePaneH: 200 });

export const CARD_LOOKS: readonly CardLook[] = [
  look(
    'plain',
    [
      '卡片盒的第一張卡,寫一些中文與 English words。',
      '',
      '## 小標題',
      '',
      '- 第一點',
      '- 第二點 **粗體**',
      '',
      '> 引用一句話',
    ].join('\n'),
    480,
    480,
  ),
  SPLIT_CARD,
  // Stored lower than its cells (a box from another machine): the pane keeps its height and the notes get the rest.
  look('split-squeezed', SPLIT_MD, 480, 300, { sourcePaneH: 200 }),
  look(
    'table',
    ['表格前的一段。', '', '| 名稱 | 數量 |', '| --- | --- |', '| 蘋果 | 3 |', '| 香蕉 | 12 |'].join('\n'),
    480,
    320,
  ),
];

export interface Pixels {
  readonly width: number;
  readonly height: number;
  /** Red, green and blue bytes per pixel, rows top to bottom. */
  readonly rgb: Uint8Array;
}

/** Decodes a picture (optionally a part of it) with ImageMagick into plain pixels. */
export async function pixelsOf(png: Buffer, crop?: { x: number; y: number; width: number; height: number }) {
  const args = ['png:-'];
  if (crop) {
    const r = (n: number) => Math.round(n);
    args.push('-crop', `${r(crop.width)}x${r(crop.height)}+${r(crop.x)}+${r(crop.y)}`, '+repage');
  }
  args.push('-depth', '8', 'ppm:-');
  const ppm = await new Promise<Buffer>((done, fail) => {
    const child = execFile('convert', args, { encoding: 'buffer', maxBuffer: 1 << 28 }, (error, stdout) =>
      error ? fail(new Error(`ImageMagick could not read the picture: ${error.message}`)) : done(stdout),
    );
    child.stdin!.end(png);
  });
  // P6 header: magic, width, height, maximum value, each followed by one blank.
  const header = /^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(ppm.subarray(0, 64).toString('latin1'));
  if (!header) throw new Error('ImageMagick gave no picture');
  const width = Number(header[1]);
  const height = Number(header[2]);
  return { width, height, rgb: new Uint8Array(ppm.subarray(header[0].length)) } satisfies Pixels;
}

const CLOSE = 48;

/**
 * Share of the drawn pixels of either picture with no pixel of nearly the same colour within one pixel
 * in the other: text drawn at the same place passes whatever its anti-aliasing, text out of place fails.
 */
export function unmatchedShare(a: Pixels, b: Pixels): number {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const { width, height } = a;
  const near = (p: Uint8Array, i: number, q: Uint8Array, j: number) =>
    Math.abs(p[i]! - q[j]!) <= CLOSE &&
    Math.abs(p[i + 1]! - q[j + 1]!) <= CLOSE &&
    Math.abs(p[i + 2]! - q[j + 2]!) <= CLOSE;
  const unmatched = (from: Uint8Array, to: Uint8Array) => {
    let count = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 3;
        let found = false;
        for (let dy = -1; dy <= 1 && !found; dy++) {
          for (let dx = -1; dx <= 1 && !found; dx++) {
            const nx = x + dx;
            const ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height) found = near(from, i, to, (ny * width + nx) * 3);
          }
        }
        if (!found) count++;
      }
    }
    return count;
  };
  // Drawn pixels: those away from the picture's most common colour, the card's fill.
  const counts = new Map<number, number>();
  for (let i = 0; i < a.rgb.length; i += 3) {
    const key = (a.rgb[i]! << 16) | (a.rgb[i + 1]! << 8) | a.rgb[i + 2]!;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const ground = [...counts].sort((x, y) => y[1] - x[1])[0]?.[0] ?? 0;
  const fill = new Uint8Array([ground >> 16, (ground >> 8) & 255, ground & 255]);
  let ink = 0;
  for (const rgb of [a.rgb, b.rgb]) {
    for (let i = 0; i < rgb.length; i += 3) if (!near(rgb, i, fill, 0)) ink++;
  }
  return (unmatched(a.rgb, b.rgb) + unmatched(b.rgb, a.rgb)) / Math.max(1, ink);
}
