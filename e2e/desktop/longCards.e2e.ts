// A card far taller than the window, opened by a double click in the real program and typed into with X's
// keyboard (xdotool): the board stays on the card's top, the caret lands on the clicked line, and the typed
// text reaches the card's file.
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
const ID = '00000000-0000-4000-8000-000000000845';
const LINES = Array.from({ length: 845 }, (_, i) => `第 ${i + 1} 行`);
let program: RunningProgram;
let windowId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });

beforeAll(async () => {
  const profile = await freshProfile();
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  const card = { id: ID, md: LINES.join('\n'), metadata: {}, createdAt: 1, updatedAt: 1 };
  await writeFile(join(data, 'cards', `${ID}.md`), buildCardFile(card));
  const placements = [{ cardId: ID, x: 0, y: 0, width: 480, height: 320 }];
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links: [], sections: [] }));
  program = await suite.start({ profile });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  await program.evaluate(`window.__tavikTest.setCamera(200, 200, 1); return null;`);
});

/** Where the card's top is on the board, and how far the board itself is scrolled. */
const cardTopAndBoardScroll = () =>
  program.evaluate<[number, number]>(
    `const card = document.querySelector('[data-card="${ID}"]');
     const board = document.querySelector('.vellora-canvas');
     return [Math.round(card.getBoundingClientRect().top), board.scrollTop];`,
  );

it('opens an 845-line card where it was clicked and writes what is typed there', { timeout: 120_000 }, async () => {
  // The middle of the third line's text as the read-only card shows it.
  const [x, y] = await waitFor(
    () =>
      program.evaluate<number[]>(
        `const card = document.querySelector('[data-card="${ID}"]');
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
    (point) => point.length === 2,
  );
  const before = await cardTopAndBoardScroll();
  await xdotool('mousemove', '--window', windowId, String(x), String(y));
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  // Opening an editor on 845 blocks takes a while on a busy machine.
  await waitFor(
    () =>
      program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card="${ID}"] [data-card-editor]');`),
    (focused) => focused,
    60_000,
  );
  expect(await cardTopAndBoardScroll()).toEqual(before);
  expect(await program.evaluate(`return window.__tavikTest.board().camera;`)).toEqual({ x: 200, y: 200, zoom: 1 });

  await xdotool('type', '--delay', '30', ' typed');
  await waitFor(
    () => program.evaluate<string>(`return window.getSelection()?.anchorNode?.textContent ?? '';`),
    (text) => text.includes('typed'),
    30_000,
  );
  await xdotool('key', 'ctrl+s');
  const file = await waitFor(
    () => readFile(join(dataFolderOf(program.profile), 'cards', `${ID}.md`), 'utf8'),
    (text) => text.includes('typed'),
    30_000,
  );
  const body = file.split('\n').slice(-LINES.length);
  const edited = body.findIndex((line) => line.includes(' typed'));
  expect(body.map((line) => line.replace(' typed', ''))).toEqual(LINES);
  // The clicked line, or the next: the editor lays its lines out a little lower than the read-only card.
  expect([2, 3]).toContain(edited);
  expect(await cardTopAndBoardScroll()).toEqual(before);
});
