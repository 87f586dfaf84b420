// Cards far taller than the window, opened by a double click in the real program and typed into with X's
// keyboard (xdotool): the board stays on the card's top, the caret lands where the click was, and the typed
// text reaches the card's file. One card holds 845 short lines, the other one line of 5 MB.
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beforeAll, expect, it } from 'vitest';
import { buildCardFile } from '../../src/persistence/cardFile';
import { freshProfile, topLevelWindows, waitFor, type RunningProgram } from './harness';
import { dataFolderOf } from './sampleDataFolder';
import { desktopSuite } from './suite';

const execFileAsync = promisify(execFile);
const suite = desktopSuite();
const LINES_ID = '00000000-0000-4000-8000-000000000845';
const LINES = Array.from({ length: 845 }, (_, i) => `第 ${i + 1} 行`);
const HUGE_ID = '00000000-0000-4000-8000-000000005000';
/** 1.7 million three-byte characters: a 5 MB card file of one line. */
const HUGE = '長'.repeat(1_700_000);
let program: RunningProgram;
let windowId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });

beforeAll(async () => {
  const profile = await freshProfile();
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  for (const [id, md] of [
    [LINES_ID, LINES.join('\n')],
    [HUGE_ID, HUGE],
  ] as const) {
    await writeFile(
      join(data, 'cards', `${id}.md`),
      buildCardFile({ id, md, metadata: {}, createdAt: 1, updatedAt: 1 }),
    );
  }
  const placements = [
    { cardId: LINES_ID, x: 0, y: 0, width: 480, height: 320 },
    { cardId: HUGE_ID, x: 600, y: 0, width: 480, height: 320 },
  ];
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links: [], sections: [] }));
  program = await suite.start({ profile });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  await program.evaluate(`window.__tavikTest.setCamera(200, 200, 1); return null;`);
});

/** Where the card's top is on the board, and how far the board itself is scrolled. */
const cardTopAndBoardScroll = (id: string) =>
  program.evaluate<[number, number]>(
    `const card = document.querySelector('[data-card="${id}"]');
     const board = document.querySelector('.vellora-canvas');
     return [Math.round(card.getBoundingClientRect().top), board.scrollTop];`,
  );

/** Double-clicks the card at a window point and types; answers the card file once it holds the typed text. */
async function openAndType(id: string, x: number, y: number, typed: string): Promise<string> {
  const before = await cardTopAndBoardScroll(id);
  await xdotool('mousemove', '--window', windowId, String(x), String(y));
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  // Opening an editor on such a card takes seconds on a busy machine, and so does each key in the 5 MB line.
  await waitFor(
    () =>
      program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card="${id}"] [data-card-editor]');`),
    (focused) => focused,
    120_000,
  );
  expect(await cardTopAndBoardScroll(id)).toEqual(before);
  expect(await program.evaluate(`return window.__tavikTest.board().camera;`)).toEqual({ x: 200, y: 200, zoom: 1 });
  // The second click may land in the open editor and select a word there, as a double click does in text:
  // End keeps the caret on the clicked line without replacing that word.
  await xdotool('key', 'End');
  await xdotool('type', '--delay', '30', typed);
  await waitFor(
    () => program.evaluate<string>(`return window.getSelection()?.anchorNode?.textContent?.slice(0, 5000) ?? '';`),
    (text) => text.includes(typed),
    120_000,
  );
  await xdotool('key', 'ctrl+s');
  const file = await waitFor(
    () => readFile(join(dataFolderOf(program.profile), 'cards', `${id}.md`), 'utf8'),
    (text) => text.includes(typed),
    60_000,
  );
  expect(await cardTopAndBoardScroll(id)).toEqual(before);
  await xdotool('key', 'Escape');
  return file;
}

it('opens an 845-line card on the clicked line and writes what is typed there', { timeout: 300_000 }, async () => {
  // The end of the third line's text as the read-only card shows it, once its layout has settled: the same
  // point on two reads apart.
  let lastPoint = '';
  const [x, y] = await waitFor(
    async () =>
      await new Promise((settle) => setTimeout(settle, 300)).then(() =>
        program.evaluate<number[]>(
          `const card = document.querySelector('[data-card="${LINES_ID}"]');
         const walker = card && document.createTreeWalker(card, NodeFilter.SHOW_TEXT);
         for (let node = walker?.nextNode(); node; node = walker.nextNode()) {
           if (node.textContent !== '第 3 行') continue;
           const range = document.createRange();
           range.selectNodeContents(node);
           const box = range.getBoundingClientRect();
           return [Math.round(box.right - 2), Math.round(box.top + box.height / 2)];
         }
         return [];`,
        ),
      ),
    (point) => {
      const settled = point.length === 2 && JSON.stringify(point) === lastPoint;
      lastPoint = JSON.stringify(point);
      return settled;
    },
  );
  const file = await openAndType(LINES_ID, x!, y!, ' typed');
  const body = file.split('\n').slice(-LINES.length);
  const edited = body.findIndex((line) => line.includes(' typed'));
  // The clicked line, or the next: the editor lays its lines out a little lower than the read-only card.
  expect([2, 3]).toContain(edited);
  expect(body).toEqual(LINES.map((line, i) => (i === edited ? `${line} typed` : line)));
});

it('opens a 5 MB one-line card near the click and writes what is typed there', { timeout: 600_000 }, async () => {
  // 240 px into the card, in its first screenful of wrapped text: the typed text lands in that line.
  const file = await openAndType(HUGE_ID, 1040, 330, 'xyz');
  const body = file.split('\n').at(-1)!;
  expect(body.replace('xyz', '')).toBe(HUGE);
  expect(body.indexOf('xyz')).toBeLessThan(1_000);
});
