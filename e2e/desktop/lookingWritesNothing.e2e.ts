// The real program on a dense box of hand-made cards whose stored 480 × 320 boxes do not fit their text
// (as cards from another machine or written by hand are): zooming in with the wheel until the cards are
// live, panning, a flight, the time machine and zooming out rewrite no card file and move no placement.
// Typing into one card then changes that card's file and its own placement only, and keeps URLs, formulas
// and escaped hashes in its text while its written tag moves into its tags.
import { execFile } from 'node:child_process';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { BoardReading } from '../../src/app/startup/testSurface';
import type { Placement } from '../../src/store/types';
import {
  freshProfile,
  requestWindowClose,
  topLevelWindows,
  waitFor,
  type Profile,
  type RunningProgram,
} from './harness';
import { desktopSuite } from './suite';
import { dataFolderOf } from './sampleDataFolder';

const execFileAsync = promisify(execFile);
const suite = desktopSuite();

const COLUMNS = 8;
const ROWS = 6;
const W = 480;
const H = 320;
const GAP = 20;

const longParagraph = (n: number) =>
  Array.from({ length: n }, (_, i) => `第 ${i + 1} 段:這段文字比卡片的框高得多,用來看卡片會不會自己長高。`).join(
    '\n\n',
  );

/** Texts much taller and much shorter than their boxes, with URLs, formulas and code. */
function cardText(i: number): string {
  switch (i % 6) {
    case 0:
      return [
        `網址 ${i}`,
        '參考 https://example.org/guide/#getting-started 和 <https://example.org/a#b>',
        '另見 http://a.test/page#part 的說明。',
      ].join('\n');
    case 1:
      return [`集合 $\\#A$ 的大小,寫作 \\#A。`, '$$', '\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2} \\# x', '$$'].join('\n');
    case 2:
      return ['```js', '// #not-a-tag', `const x = ${i};`, '```', '程式碼下面的說明'].join('\n');
    case 3:
      return `# 長篇 ${i}\n\n${longParagraph(30)}`;
    case 4:
      return `# 短 ${i}\n\n一行`;
    default:
      return [
        `# 筆記 ${i}`,
        '- 重點',
        '<details open data-tavik="source">',
        '<summary>原文</summary>',
        '',
        longParagraph(20),
        '',
        '</details>',
      ].join('\n');
  }
}

const cardId = (i: number) => `hand-${String(i).padStart(3, '0')}`;
/** The card typed into: a flat one with URLs, formulas, escaped hashes and one written tag. */
const EDITED = cardId(ROWS * COLUMNS);
const EDITED_TEXT = '連結 https://example.org/guide/#getting-started 與 $\\#B$,寫作 \\#B #待辦';

interface Written {
  files: Map<string, string>;
  placements: Placement[];
}

/** Card files as another machine would have written them, the edited one by hand without front matter. */
async function writeBox(profile: Profile): Promise<Written> {
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  const files = new Map<string, string>();
  const placements: Placement[] = [];
  for (let i = 0; i < ROWS * COLUMNS; i++) {
    const front = ['---', `id: "${cardId(i)}"`, 'metadata: {}', `createdAt: ${1_700_000_000_000 + i}`];
    files.set(cardId(i), [...front, `updatedAt: ${1_700_000_000_000 + i}`, '---', cardText(i)].join('\n'));
    placements.push({
      cardId: cardId(i),
      x: (i % COLUMNS) * (W + GAP),
      y: Math.floor(i / COLUMNS) * (H + GAP),
      width: W,
      height: H,
    });
  }
  files.set(EDITED, EDITED_TEXT);
  placements.push({ cardId: EDITED, x: 0, y: ROWS * (H + GAP), width: W, height: H });
  for (const [id, text] of files) await writeFile(join(data, 'cards', `${id}.md`), text);
  const index = { schemaVersion: 2, placements, links: [], sections: [] };
  await writeFile(join(data, 'index.json'), JSON.stringify(index, null, 2));
  return { files, placements };
}

async function readBox(profile: Profile): Promise<Written> {
  const data = dataFolderOf(profile);
  const files = new Map<string, string>();
  for (const name of await readdir(join(data, 'cards'))) {
    if (name.endsWith('.md')) files.set(name.slice(0, -3), await readFile(join(data, 'cards', name), 'utf8'));
  }
  const index = JSON.parse(await readFile(join(data, 'index.json'), 'utf8')) as { placements: Placement[] };
  return { files, placements: index.placements };
}

const byCard = (placements: readonly Placement[]) => new Map(placements.map((p) => [p.cardId, p]));

let profile: Profile;
let written: Written;
let program: RunningProgram;
let windowId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });
const board = () => program.evaluate<BoardReading>(`return window.__tavikTest.board();`);
const liveCards = () => program.evaluate<number>(`return document.querySelectorAll('[data-card]').length;`);
/** Three frames: a card mounted in the last one has been laid out and measured. */
const framesPassed = () =>
  program.evaluate(`for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r)); return null;`);

/** Where a world point is in the window, by the page's own board and camera. */
async function windowPoint(wx: number, wy: number): Promise<[number, number]> {
  return program.evaluate<[number, number]>(
    `const rect = document.querySelector('.vellora-canvas').getBoundingClientRect();
     const { camera } = window.__tavikTest.board();
     return [Math.round(rect.left + camera.x + ${wx} * camera.zoom), Math.round(rect.top + camera.y + ${wy} * camera.zoom)];`,
  );
}

async function startOnBox(): Promise<void> {
  program = await suite.start({ profile, env: { GTK_IM_MODULE: 'gtk-im-context-simple' } });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
}

async function closeWindow(): Promise<void> {
  await requestWindowClose(suite.display);
  await program.exited;
}

beforeAll(async () => {
  profile = await freshProfile();
  written = await writeBox(profile);
});

afterEach(async () => {
  if (program.process.exitCode === null && program.process.signalCode === null) await closeWindow();
});

describe('looking at the board of a hand-made box', () => {
  it('zooming in until the cards are live, panning, a flight, the time machine and zooming out rewrite nothing', async () => {
    await startOnBox();
    // A crossing of the gaps near the middle of the grid stays under the pointer while the wheel zooms.
    const gapX = 4 * (W + GAP) - GAP / 2;
    const gapY = 3 * (H + GAP) - GAP / 2;
    await program.evaluate(
      `const rect = document.querySelector('.vellora-canvas').getBoundingClientRect();
       window.__tavikTest.setCamera(rect.width / 2 - ${gapX} * 0.2, rect.height / 2 - ${gapY} * 0.2, 0.2);
       return null;`,
    );
    expect(await liveCards()).toBe(0);
    const [px, py] = await windowPoint(gapX, gapY);
    await xdotool('mousemove', '--window', windowId, String(px), String(py));
    for (let turn = 0; turn < 40 && (await board()).camera.zoom < 1.2; turn++) {
      const before = (await board()).camera.zoom;
      await xdotool('click', '4');
      await waitFor(board, (b) => b.camera.zoom > before, 5_000);
    }
    const live = await waitFor(liveCards, (n) => n >= 4);
    expect(live).toBeGreaterThanOrEqual(4);
    await framesPassed();
    const zoomed = await board();

    // Pan with the middle button, over the cards, so other cards turn live.
    await xdotool('mousedown', '2');
    for (let step = 1; step <= 8; step++)
      await xdotool('mousemove', '--window', windowId, String(px - step * 60), String(py - step * 30));
    await xdotool('mouseup', '2');
    const panned = await waitFor(board, (b) => b.camera.x < zoomed.camera.x - 200);
    expect(panned.camera.x).toBeLessThan(zoomed.camera.x - 200);
    await framesPassed();

    // A flight to the tall note cards of the last row, which come into view live.
    const target = (ROWS - 1) * (H + GAP);
    await program.evaluate(`window.__tavikTest.flyTo(-2000, ${-target}, 1); return null;`);
    await waitFor(board, (b) => Math.abs(b.camera.x + 2000) < 1 && Math.abs(b.camera.y + target) < 1);
    await waitFor(liveCards, (n) => n >= 4);
    await framesPassed();

    // The time machine flies to a long-untouched card and shows it live.
    const beforeTrip = (await board()).camera;
    await program.evaluate(
      `[...document.querySelectorAll('button')].find((b) => b.textContent.includes('時光機')).click(); return null;`,
    );
    await waitFor(board, (b) => b.camera.x !== beforeTrip.x || b.camera.y !== beforeTrip.y);
    expect(await waitFor(liveCards, (n) => n >= 1)).toBeGreaterThanOrEqual(1);
    await framesPassed();
    // Its notice holds the board until it is dismissed.
    await xdotool('key', '--window', windowId, 'Escape');
    await waitFor(
      () => program.evaluate<boolean>(`return !document.querySelector('.vellora-timemachine-hud');`),
      (gone) => gone,
    );

    // Zoomed out from the crossing of gaps nearest the window's centre.
    const [ox, oy] = await program.evaluate<[number, number]>(
      `const rect = document.querySelector('.vellora-canvas').getBoundingClientRect();
       const { camera } = window.__tavikTest.board();
       const snap = (screen, offset, stride) =>
         Math.round(((screen - offset) / camera.zoom + ${GAP / 2}) / stride) * stride - ${GAP / 2};
       const wx = snap(rect.width / 2, camera.x, ${W + GAP});
       const wy = snap(rect.height / 2, camera.y, ${H + GAP});
       const x = Math.round(rect.left + camera.x + wx * camera.zoom);
       const y = Math.round(rect.top + camera.y + wy * camera.zoom);
       // A card's resize edges reach into the gap; the wheel is turned over the bare board beside them.
       for (let d = 0; d < 40; d++)
         for (const [dx, dy] of [[d, 0], [-d, 0], [0, d], [0, -d], [d, d], [-d, -d], [d, -d], [-d, d]])
           if (!document.elementFromPoint(x + dx, y + dy)?.closest('[data-card]')) return [x + dx, y + dy];
       return [x, y];`,
    );
    await xdotool('mousemove', '--window', windowId, String(ox), String(oy));
    for (let turn = 0; turn < 40 && (await board()).camera.zoom > 0.2; turn++) {
      const before = (await board()).camera.zoom;
      await xdotool('click', '5');
      await waitFor(board, (b) => b.camera.zoom < before, 5_000);
    }
    expect(await waitFor(liveCards, (n) => n === 0)).toBe(0);
    expect((await board()).placements[cardId(3)]).toEqual(byCard(written.placements).get(cardId(3)));
    await closeWindow();

    const after = await readBox(profile);
    expect(after.files).toEqual(written.files);
    expect(byCard(after.placements)).toEqual(byCard(written.placements));
  });

  it('typing into one card changes only that card file and its own placement', async () => {
    await startOnBox();
    const edited = byCard(written.placements).get(EDITED)!;
    await program.evaluate(`window.__tavikTest.setCamera(200 - ${edited.x}, 200 - ${edited.y}, 1); return null;`);
    await waitFor(liveCards, (n) => n >= 1);
    // Below the text, in the card's empty lines: no link under the pointer.
    const [cx, cy] = await windowPoint(edited.x + W / 2, edited.y + H - 60);
    await xdotool('mousemove', '--window', windowId, String(cx), String(cy));
    await xdotool('click', '--repeat', '2', '--delay', '80', '1');
    await waitFor(
      () => program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card-editor]');`),
      (focused) => focused,
    );
    await xdotool('windowfocus', '--sync', windowId);
    await xdotool('key', 'ctrl+End');
    await xdotool('type', '--delay', '20', ' typed words');
    await xdotool('key', 'ctrl+s');
    const file = await waitFor(
      () => readFile(join(dataFolderOf(profile), 'cards', `${EDITED}.md`), 'utf8'),
      (text) => text.includes('typed words'),
    );
    await closeWindow();

    expect(file).toContain('https://example.org/guide/#getting-started');
    expect(file).toContain('$\\#B$,寫作 \\#B');
    expect(file).not.toContain('#待辦');
    expect(file).toMatch(/"tags":\["待辦"\]/);

    const after = await readBox(profile);
    const unchangedFiles = new Map([...written.files].filter(([id]) => id !== EDITED));
    expect(new Map([...after.files].filter(([id]) => id !== EDITED))).toEqual(unchangedFiles);
    const placed = byCard(after.placements);
    for (const p of written.placements) {
      if (p.cardId === EDITED) expect(placed.get(p.cardId)).toMatchObject({ x: p.x, y: p.y, width: p.width });
      else expect(placed.get(p.cardId)).toEqual(p);
    }
    expect(Number.isInteger(placed.get(EDITED)!.height)).toBe(true);
  });
});
