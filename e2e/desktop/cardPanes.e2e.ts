// A card with questions and a source in the real program, worked with X's pointer and keyboard (xdotool): made
// by typing, clicked into pane by pane, its pane border dragged (on disk, taken back with one undo), moved by its
// source bar, and a flat card edited full screen that the board card then fits.
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beforeAll, describe, expect, it } from 'vitest';
import { buildCardFile } from '../../src/persistence/cardFile';
import { freshProfile, topLevelWindows, waitFor, type RunningProgram } from './harness';
import { dataFolderOf } from './sampleDataFolder';
import { desktopSuite } from './suite';

const execFileAsync = promisify(execFile);
const suite = desktopSuite();
const QS_ID = '00000000-0000-4000-8000-00000000a001';
const FLAT_ID = '00000000-0000-4000-8000-00000000a002';
const SOURCE = (body: string) => `<details open data-tavik="source">\n<summary>原文</summary>\n\n${body}\n\n</details>`;
const QS_MD = `# 問題集\n開場一段\n- [?] 第一題\n- [?] 第二題\n${SOURCE('原文第一行\n\n原文第二行')}`;
let program: RunningProgram;
let windowId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });
const cardFile = (id: string) =>
  readFile(join(dataFolderOf(program.profile), 'cards', `${id}.md`), 'utf8').catch(() => '');
const placed = (id: string) =>
  program.evaluate<{ x: number; y: number; width: number; height: number }>(
    `return window.__tavikTest.board().placements[${JSON.stringify(id)}];`,
  );
const editing = () => program.evaluate<string | null>(`return window.__tavikTest.board().editing;`);

/** The middle of the first element the selector finds, in window pixels. */
async function middle(selector: string): Promise<[number, number]> {
  return waitFor(
    () =>
      program.evaluate<[number, number] | null>(
        `const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
         return r && r.width > 0 ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
      ),
    (point) => point !== null,
  ) as Promise<[number, number]>;
}

async function click(selector: string, repeat = 1): Promise<void> {
  const [x, y] = await middle(selector);
  await xdotool('mousemove', '--window', windowId, String(x), String(y));
  await xdotool('click', '--repeat', String(repeat), '--delay', '80', '1');
}

async function dragBy(selector: string, dx: number, dy: number): Promise<void> {
  const [x, y] = await middle(selector);
  await xdotool('mousemove', '--window', windowId, String(x), String(y));
  await xdotool('mousedown', '1');
  for (let step = 1; step <= 8; step++)
    await xdotool('mousemove', '--window', windowId, String(x + (dx * step) / 8), String(y + (dy * step) / 8));
  await xdotool('mouseup', '1');
}

const editorFocused = () =>
  waitFor(
    () => program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card-editor]');`),
    (focused) => focused,
  );

/** Ends editing (the editor writes its text) and waits until no card is edited. */
async function leave(): Promise<void> {
  await xdotool('key', 'Escape');
  await waitFor(editing, (id) => id === null);
}

beforeAll(async () => {
  const profile = await freshProfile();
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  for (const [id, md] of [
    [QS_ID, QS_MD],
    [FLAT_ID, 'a'],
  ] as const)
    await writeFile(
      join(data, 'cards', `${id}.md`),
      buildCardFile({ id, md, metadata: {}, createdAt: 1, updatedAt: 1 }),
    );
  const placements = [
    { cardId: QS_ID, x: 0, y: 0, width: 420, height: 616 },
    { cardId: FLAT_ID, x: 600, y: 0, width: 420, height: 121 },
  ];
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links: [], sections: [] }));
  program = await suite.start({ profile });
  await program.startupWritten();
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  await program.evaluate(`window.__tavikTest.setCamera(200, 150, 1); return null;`);
  await waitFor(
    () => program.evaluate<number>(`return document.querySelectorAll('[data-card] .vellora-source-head').length;`),
    (n) => n === 1,
  );
  await xdotool('windowfocus', '--sync', windowId);
});

describe('a card with questions and a source', () => {
  it('takes the caret where each pane is clicked', async () => {
    const panes = [
      ['.vellora-split-title h1', '# 問題集'],
      ['.vellora-split-notes p', '開場一段'],
      ['.vellora-split-notes .vellora-question', '- [?] 第一題'],
      ['.vellora-source-body p', '原文第一行'],
    ] as const;
    for (const [target, line] of panes) {
      await click(`[data-card="${QS_ID}"] ${target}`);
      await editorFocused();
      await xdotool('type', '--delay', '30', 'X');
      await waitFor(
        () => program.evaluate<string>(`return document.querySelector('[data-card-editor]')?.textContent ?? '';`),
        (text) => text.includes('X'),
      );
      await leave();
      const lines = (
        await waitFor(
          () => cardFile(QS_ID),
          (file) => file.includes('X'),
        )
      ).split('\n');
      expect(lines.filter((l) => l.includes('X')).map((l) => l.replace('X', ''))).toEqual([line]);
      // Put the line back for the next pane.
      await program.evaluate(`window.__tavikTest.editCard(${JSON.stringify(QS_ID)}, ${JSON.stringify(QS_MD)});`);
      await waitFor(
        () => cardFile(QS_ID),
        (file) => !file.includes('X'),
      );
    }
  });

  it('stores a drag of the border between notes and source on disk, and one undo takes it back', async () => {
    const before = await placed(QS_ID);
    await click(`[data-card="${QS_ID}"] .vellora-split-notes p`);
    await editorFocused();
    await dragBy(`[data-card="${QS_ID}"] [data-card-editor] .vellora-source-head`, 0, 100);
    const file = await waitFor(
      () => cardFile(QS_ID),
      (text) => /notesPaneH/.test(text),
    );
    expect(Number(/notesPaneH\D*(\d+)/.exec(file)![1])).toBeGreaterThan(44);
    expect(Math.abs((await placed(QS_ID)).height - before.height - 100)).toBeLessThanOrEqual(1);
    // The release is no click on the head: the source stays open.
    expect(
      await program.evaluate<number>(`return document.querySelectorAll('.vellora-source.is-collapsed').length;`),
    ).toBe(0);
    await leave();
    await xdotool('key', 'ctrl+z');
    await waitFor(
      () => cardFile(QS_ID),
      (text) => !/notesPaneH/.test(text),
    );
    expect((await placed(QS_ID)).height).toBe(before.height);
  });

  it('moves when dragged by its source bar while not edited, and the source stays open', async () => {
    const before = await placed(QS_ID);
    await dragBy(`[data-card="${QS_ID}"] .vellora-source-head`, 160, 0);
    await waitFor(
      () => placed(QS_ID),
      (p) => p.x === before.x + 160,
    );
    expect(
      await program.evaluate<number>(`return document.querySelectorAll('details.vellora-source[open]').length;`),
    ).toBe(1);
    expect((await placed(QS_ID)).height).toBe(before.height);
    expect(await editing()).toBe(null);
  });
});

describe('typing a question set with a source', () => {
  it('from the board menu: a title, two questions, then the source command and its text', async () => {
    // An empty spot of the board near the window's lower right corner.
    const [w, h] = await program.evaluate<[number, number]>(`return [innerWidth, innerHeight];`);
    await xdotool('mousemove', '--window', windowId, String(w - 200), String(h - 150));
    await xdotool('click', '3');
    const [x, y] = (await waitFor(
      () =>
        program.evaluate<[number, number] | null>(
          `const item = [...document.querySelectorAll('.vellora-canvas-menu-item')].find(
             (e) => e.querySelector('.label')?.textContent === '問題集');
           const r = item?.getBoundingClientRect();
           return r ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
        ),
      (point) => point !== null,
    )) as [number, number];
    await xdotool('mousemove', '--window', windowId, String(x), String(y));
    await xdotool('click', '1');
    await editorFocused();
    const id = (await editing())!;
    await xdotool('type', '--delay', '30', 'Qs');
    await xdotool('key', 'ctrl+End');
    await xdotool('type', '--delay', '30', 'one');
    await xdotool('key', 'Return');
    await xdotool('type', '--delay', '30', 'two');
    await xdotool('key', 'Return');
    await xdotool('type', '--delay', '30', '/source');
    await waitFor(
      () => program.evaluate<number>(`return document.querySelectorAll('.vellora-slash-menu').length;`),
      (n) => n === 1,
    );
    await xdotool('key', 'Return');
    await waitFor(
      () => program.evaluate<number>(`return document.querySelectorAll('[data-card-editor] .vellora-source').length;`),
      (n) => n === 1,
    );
    await xdotool('type', '--delay', '30', 'src');
    await waitFor(
      () =>
        program.evaluate<string>(
          `return document.querySelector('[data-card-editor] .vellora-source-body')?.textContent ?? '';`,
        ),
      (text) => text === 'src',
    );
    await leave();
    const file = await waitFor(
      () => cardFile(id),
      (text) => text.includes('src'),
    );
    expect(file).toContain(`# Qs\n`);
    expect(file).toContain(`- [?] one\n- [?] two\n${SOURCE('src')}`);
  });
});

describe('a flat card edited full screen', () => {
  it('gets the height of its text on the board', async () => {
    await click(`[data-card="${FLAT_ID}"] .vellora-card-body`);
    await editorFocused();
    await xdotool('key', 'ctrl+Return');
    await waitFor(
      () => program.evaluate<boolean>(`return !!document.activeElement?.closest('.vellora-fullscreen');`),
      (focused) => focused,
    );
    const start = (await placed(FLAT_ID)).height;
    await xdotool('key', 'ctrl+End');
    for (let i = 1; i <= 15; i++) {
      await xdotool('key', 'Return');
      await xdotool('type', '--delay', '20', `line ${i}`);
    }
    await waitFor(
      () => placed(FLAT_ID),
      (p) => p.height > start + 300,
    );
    await xdotool('key', 'Escape');
    await waitFor(
      () => program.evaluate<number>(`return document.querySelectorAll('.vellora-fullscreen').length;`),
      (n) => n === 0,
    );
    expect(
      await waitFor(
        () => cardFile(FLAT_ID),
        (file) => file.includes('line 15'),
      ),
    ).toContain('line 1\n');
  });
});
