// Whole folders imported in the real program: the test build's scripted chooser stands in for the
// desktop's folder chooser, the host walks and reads the folder, and the cards land in the library
// with their folder path as a tag line.
import { mkdir, readFile, readdir, symlink, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { freshProfile, waitFor, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();
let program: RunningProgram;
let home: string;
let script: string;

const cardsFolder = () => join(home, 'Tavik', 'vellora', 'cards');
const answer = (answers: object[]) => writeFile(script, JSON.stringify(answers));

async function write(path: string, content: string | Buffer): Promise<void> {
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path, content);
}

/** Clicks the first button (or tab) whose text or accessible name is exactly this, as the user would. */
function click(name: string): Promise<boolean> {
  return program.evaluate<boolean>(`
    const button = [...document.querySelectorAll('button')].find((b) =>
      b.textContent.trim() === ${JSON.stringify(name)} || b.getAttribute('aria-label') === ${JSON.stringify(name)});
    button?.click();
    return Boolean(button);`);
}

const shown = (selector: string) =>
  program.evaluate<string[]>(
    `return [...document.querySelectorAll(${JSON.stringify(selector)})].map((e) => e.textContent.trim());`,
  );
const heading = async () => (await shown('.vellora-import-report strong'))[0] ?? null;
const libraryCards = () =>
  program.evaluate<string[]>(`const cards = window.__tavikTest.cards(); return Object.values(cards).map((c) => c.md);`);
const cardFiles = async () => (await readdir(cardsFolder())).filter((name) => name.endsWith('.md')).length;

/** Opens the import dialog from the card library and picks a folder through the scripted chooser. */
async function pickFolder(folder: string, summary: string): Promise<void> {
  await answer([{ path: folder }]);
  if (!(await click('匯入'))) {
    expect(await click('開啟卡片庫')).toBe(true);
    await waitFor(() => click('所有卡片'), Boolean);
    await waitFor(() => click('匯入'), Boolean);
  }
  await waitFor(() => click('整個資料夾'), Boolean);
  expect(await click('選擇資料夾…')).toBe(true);
  await waitFor(
    () => shown('.vellora-import-pick span'),
    (texts) => texts[0] === summary,
  );
}

beforeAll(async () => {
  const profile = await freshProfile();
  home = profile.home;
  script = join(home, 'dialogs.json');
  await answer([]);
  program = await suite.start({ profile, wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command] });
});

describe('folder import in the desktop program', () => {
  it('imports sub-folders, front matter, Big5 and UTF-16 files with path tags and says what it left out', async () => {
    const folder = join(home, 'notes', '筆記 2024');
    await write(join(folder, 'front.md'), '---\ntitle: 前言\n---\n本文');
    await write(join(folder, '讀書', '書單.md'), '# 書單\n\n- 一本書');
    // A line of Chinese in Big5, and a UTF-16 file with its byte-order mark.
    await write(
      join(folder, '讀書', 'big5.md'),
      Buffer.from('b36fac4fa440ac71a4a4a4e5b5a7b04f2ca4baae65a4f1b8fbaaf8a440c249a143', 'hex'),
    );
    await write(join(folder, '日記', '深', 'utf16.md'), Buffer.from('\ufeff# 日記\r\n今天', 'utf16le'));
    await write(join(folder, '名字\n換行.md'), '名字有換行');
    await write(join(folder, '.obsidian', 'app.json'), '{}');
    await write(join(folder, 'photo.png'), 'not a note');
    await symlink('..', join(folder, '日記', 'loop'));
    await symlink('nowhere.md', join(folder, 'broken.md'));
    const before = await libraryCards();
    const filesBefore = await cardFiles();

    await pickFolder(folder, '已選「筆記 2024」:5 個 Markdown 檔');
    const log = (await readFile(`${script}.log`, 'utf8'))
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line));
    expect(log.at(-1)).toEqual({ kind: 'folder', title: '選擇要匯入的資料夾' });
    expect(await click('預覽')).toBe(true);
    expect(await waitFor(heading, (text) => text === '會匯入 5 張卡')).toBe('會匯入 5 張卡');
    expect(await shown('.vellora-import-chip')).toEqual(['檔案略過 2']);
    expect(await shown('.vellora-import-report-details li')).toEqual([
      '筆記 2024/broken.md — 連結指向的檔案不存在,已略過',
      '筆記 2024/日記/loop — 連結繞回上層資料夾,已略過',
    ]);

    expect(await click('匯入到卡片庫')).toBe(true);
    const after = await waitFor(libraryCards, (cards) => cards.length === before.length + 5);
    expect(after.filter((md) => !before.includes(md)).sort()).toEqual(
      [
        '# front\n\n---\ntitle: 前言\n---\n本文\n\n#筆記_2024',
        '# 名字 換行\n\n名字有換行\n\n#筆記_2024',
        '# big5\n\n這是一段中文筆記,內容比較長一點。\n\n#筆記_2024/讀書',
        '# 書單\n\n- 一本書\n\n#筆記_2024/讀書',
        '# 日記\n今天\n\n#筆記_2024/日記/深',
      ].sort(),
    );
    // Autosave writes them; the picked folder was only read.
    await waitFor(cardFiles, (n) => n === filesBefore + 5);
    expect(await readFile(join(folder, '讀書', '書單.md'), 'utf8')).toBe('# 書單\n\n- 一本書');
    // The file commands still refuse the picked folder: it was opened to the import alone.
    const refused = await program.evaluate<string>(`
      try { await window.__TAVIK__.invoke('fs.read_text_file', { path: ${JSON.stringify(join(folder, 'front.md'))} }); return 'read'; }
      catch (error) { return String(error.message ?? error); }`);
    expect(refused).toContain('不允許存取這個路徑');
  });

  it(
    'imports a folder of 2,000 notes in sub-folders, each with its folder as a tag',
    { timeout: 180_000 },
    async () => {
      const folder = join(home, 'notes', '大量');
      for (let i = 0; i < 2000; i++) {
        await write(join(folder, `第${i % 20}組`, `note-${i}.md`), `# 筆記 ${i}\n\n${'內容,'.repeat(50)}`);
      }
      const filesBefore = await cardFiles();
      await pickFolder(folder, '已選「大量」:2000 個 Markdown 檔');
      expect(await click('預覽')).toBe(true);
      expect(await waitFor(heading, (text) => text === '會匯入 2000 張卡', 120_000)).toBe('會匯入 2000 張卡');
      expect(await shown('.vellora-import-chip')).toEqual([]);
      expect(await click('匯入到卡片庫')).toBe(true);
      await waitFor(cardFiles, (n) => n === filesBefore + 2000, 120_000);
      // Counted in the page: the texts of 2,000 cards are more than one answer of the test hook carries.
      const tags = await program.evaluate<Record<string, number>>(`
      const counts = {};
      for (const { md } of Object.values(window.__tavikTest.cards())) {
        const tag = /\\n\\n#(大量\\/第\\d+組)$/.exec(md)?.[1];
        if (tag) counts[tag] = (counts[tag] ?? 0) + 1;
      }
      return counts;`);
      expect(Object.keys(tags)).toHaveLength(20);
      expect(Object.values(tags).every((n) => n === 100)).toBe(true);
    },
  );
});
