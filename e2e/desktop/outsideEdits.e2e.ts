// Another program rewrites a card file and index.json while the real program runs; the user then edits
// the card by typing (xdotool) and moves it. Both texts survive, the outside one as a version of the card,
// the outside index beside the new one, and the program says so.
import { execFile } from 'node:child_process';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { isDeepStrictEqual, promisify } from 'node:util';
import { beforeAll, expect, it } from 'vitest';
import { buildCardFile } from '../../src/persistence/cardFile';
import { freshProfile, topLevelWindows, waitFor, type RunningProgram } from './harness';
import { dataFolderOf, writeSampleDataFolder } from './sampleDataFolder';
import { desktopSuite } from './suite';

const execFileAsync = promisify(execFile);
const suite = desktopSuite();
let program: RunningProgram;
let windowId: string;
let cardId: string;
let data: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });

const shownText = () => program.evaluate<string>('return document.body.innerText;');

beforeAll(async () => {
  const profile = await freshProfile();
  await writeSampleDataFolder(profile, { count: 1, columns: 1 });
  data = dataFolderOf(profile);
  program = await suite.start({ profile });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  cardId = (await program.evaluate<string[]>('return window.__tavikTest.cardIds();'))[0]!;
  await program.evaluate(`window.__tavikTest.setCamera(200, 200, 1); return null;`);
});

it('keeps the text another program wrote into the card file as a version when the user then types', async () => {
  const cardFile = join(data, 'cards', `${cardId}.md`);
  const outside = buildCardFile({
    id: cardId,
    md: '# 同步工具\n從另一台電腦來的內容',
    metadata: {},
    createdAt: 5,
    updatedAt: 6,
  });
  await writeFile(cardFile, outside);

  await xdotool('mousemove', '--window', windowId, '440', '440');
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await waitFor(
    () => program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card-editor]');`),
    (focused) => focused,
  );
  await xdotool('key', 'ctrl+End');
  await xdotool('type', '--delay', '20', ' typed here');
  await xdotool('key', 'ctrl+s');

  const written = await waitFor(
    () => readFile(cardFile, 'utf8'),
    (text) => text.includes('typed here'),
  );
  expect(written).not.toContain('從另一台電腦來的內容');
  const versions = join(data, '.versions', cardId);
  const kept = await Promise.all((await readdir(versions)).map((name) => readFile(join(versions, name), 'utf8')));
  expect(kept).toContain(outside);
  const shown = await waitFor(shownText, (text) => text.includes('在 Tavik 以外被改過'));
  expect(shown).toMatch(/「.+」的檔案在 Tavik 以外被改過:那份內容已存進這張卡的版本紀錄/);
});

it('keeps an index.json another program wrote beside the one written at the next move', async () => {
  const indexFile = join(data, 'index.json');
  // What the program still had to write (the edited card's new height) is on disk before the outside write.
  const held = await program.evaluate<object>(
    `return window.__tavikTest.board().placements[${JSON.stringify(cardId)}];`,
  );
  const index = await waitFor(
    async () => JSON.parse(await readFile(indexFile, 'utf8')),
    (onDisk) => isDeepStrictEqual(onDisk.placements, [held]),
  );
  index.placements.push({ cardId: 'from-elsewhere', x: 900, y: 900, width: 480, height: 320 });
  const outside = JSON.stringify(index);
  await writeFile(indexFile, outside);

  await program.evaluate(`window.__tavikTest.moveCard(${JSON.stringify(cardId)}, 40, 60); return null;`);
  const written = await waitFor(
    async () => JSON.parse(await readFile(indexFile, 'utf8')),
    (onDisk) => onDisk.placements[0]?.x === 40,
  );
  expect(written.placements).toEqual([expect.objectContaining({ cardId, x: 40, y: 60 })]);
  const copies = (await readdir(data)).filter((name) => name.startsWith('index.json.outside-'));
  expect(copies).toHaveLength(1);
  expect(await readFile(join(data, copies[0]!), 'utf8')).toBe(outside);
  const shown = await waitFor(shownText, (text) => text.includes(copies[0]!));
  expect(shown).toContain('index.json(卡片位置、連線和區塊)在 Tavik 以外被改過');
});
