import { describe, expect, it } from 'vitest';
import { UnreadableFileError } from '../platform';
import type { Card } from '../store';
import { finalizeImport, firstLine, hashMd } from './dedupeAndReport';
import { folderTagPath, parseFiles, parseFolder, parsePastedMarkdown, type PickedFile } from './parsers';

const file = (path: string, content: string | Uint8Array): PickedFile => {
  const blob = new Blob([typeof content === 'string' ? content : new Uint8Array(content)]);
  return Object.assign(blob, { name: path.split('/').at(-1)!, webkitRelativePath: path.includes('/') ? path : '' });
};
const texts = (cards: readonly Card[]) => cards.map((card) => card.md);
const existing = (md: string): Card => ({ id: md, md, metadata: {}, createdAt: 0, updatedAt: 0 });

describe('parsePastedMarkdown', () => {
  it.each([
    ['a "---" line splits', '甲\n\n---\n\n乙', ['甲', '乙']],
    ['"----" does not', '甲\n----\n乙', ['甲\n----\n乙']],
    ['front matter splits at its closing line only', '---\ntitle: x\n---\n本文', ['---\ntitle: x', '本文']],
    [
      'headings of level 1 to 3 cut, keeping the introduction',
      '引言\n## 一\n內容\n### 二',
      ['引言', '## 一\n內容', '### 二'],
    ],
    ['level-4 headings and "#tag" do not cut', '引言\n#### 一\n#標籤\n#### 二', ['引言\n#### 一\n#標籤\n#### 二']],
    ['separators win over headings, empty pieces dropped', '# 一\n---\n\n---\n# 二', ['# 一', '# 二']],
    ['CR LF becomes LF, blank text gives nothing', '  \r\n  ', []],
  ])('%s', (_name, text, cards) => {
    expect(texts(parsePastedMarkdown(text).cards)).toEqual(cards);
  });

  it('makes library cards with new ids, empty metadata and the preview time', () => {
    const [card] = parsePastedMarkdown('甲').cards;
    expect(card).toMatchObject({ md: '甲', metadata: {} });
    expect(card!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(card!.createdAt).toBe(card!.updatedAt);
  });
});

describe('files and folders', () => {
  it('titles files without a level-1 heading by their name and takes only their extensions', async () => {
    const { cards, warnings } = await parseFiles([
      file('keep.md', '# 有標題\n內容'),
      file('Sub.MARKDOWN', '## 二級\n'),
      file('plain.txt', 'text'),
      file('empty.md', ''),
      file('photo.png', 'binary'),
    ]);
    expect(texts(cards)).toEqual(['# 有標題\n內容', '# Sub\n\n## 二級', '# plain\n\ntext', '# empty']);
    expect(warnings).toEqual([]);
  });

  it('adds the folder path as a tag line, skips other files and warns about a doubtful decoding', async () => {
    const { cards, warnings } = await parseFolder(
      [
        file('筆記 2024/讀書/書單.md', '# 書單'),
        file('筆記 2024/top.markdown', 'x'),
        file('筆記 2024/a.txt', 'ignored in folders'),
        file('筆記 2024/.obsidian/app.json', '{}'),
        file('筆記 2024/bin.md', new Uint8Array([0x00, 0x01, 0x02, 0x81])),
      ],
      { pathAsTag: true },
    );
    expect(texts(cards).slice(0, 2)).toEqual(['# 書單\n\n#筆記_2024/讀書', '# top\n\nx\n\n#筆記_2024']);
    expect(warnings).toEqual([{ name: 'bin.md', reason: '編碼可能有誤,匯入了但請檢查內容' }]);
    const plain = await parseFolder([file('筆記 2024/讀書/書單.md', '# 書單')], { pathAsTag: false });
    expect(texts(plain.cards)).toEqual(['# 書單']);
  });

  it('reports a file that cannot be read by its path and imports the rest', async () => {
    const failing = (path: string, error: Error): PickedFile => ({
      name: path.split('/').at(-1)!,
      webkitRelativePath: path,
      arrayBuffer: () => Promise.reject(error),
    });
    const { cards, unread } = await parseFolder(
      [
        file('筆記/a.md', '甲'),
        failing('筆記/sub/locked.md', new UnreadableFileError('沒有讀取權限,已略過')),
        failing('筆記/gone.md', new DOMException('The requested file could not be read', 'NotReadableError')),
        file('筆記/名字\n換行.md', '乙'),
      ],
      { pathAsTag: true },
    );
    expect(texts(cards)).toEqual(['# a\n\n甲\n\n#筆記', '# 名字 換行\n\n乙\n\n#筆記']);
    expect(unread).toEqual([
      { name: '筆記/sub/locked.md', reason: '沒有讀取權限,已略過' },
      { name: '筆記/gone.md', reason: '讀不到這個檔案,已略過' },
    ]);
    const files = await parseFiles([failing('x.md', new Error('boom')), file('y.md', '丙')]);
    expect(texts(files.cards)).toEqual(['# y\n\n丙']);
    expect(files.unread).toEqual([{ name: 'x.md', reason: '讀不到這個檔案,已略過' }]);
  });

  it.each([
    ['f/a b/c.md', 'f/a_b'],
    ['かな/カナ/漢字-x_1/c.md', 'かな/カナ/漢字-x_1'],
    ['c.md', ''],
    ['a//b/c.md', 'a/b'],
  ])('the folders of %j become the tag path %j', (path, tag) => {
    expect(folderTagPath(path)).toBe(tag);
  });
});

describe('finalizeImport', () => {
  it('skips texts already in the box or earlier in the import, and empty ones', () => {
    const parsed = parsePastedMarkdown('甲\n---\n乙\n---\n乙').cards;
    const { cards, report } = finalizeImport([...parsed, { ...existing('  '), id: 'e' }], [], [existing('甲\n')]);
    expect(texts(cards)).toEqual(['乙']);
    expect(report).toEqual({
      toImport: 1,
      duplicates: 2,
      empties: 1,
      warnings: 0,
      unreadFiles: 0,
      records: [
        { name: '甲', reason: '內容重複,已略過' },
        { name: '乙', reason: '內容重複,已略過' },
        { name: '(空白)', reason: '空白卡,已略過' },
      ],
    });
  });

  it('imports two different texts that share a key', () => {
    expect(hashMd('卡片146wu')).toBe(hashMd('卡片1bwfa'));
    const { cards } = finalizeImport([existing('卡片1bwfa')], [], [existing('卡片146wu')]);
    expect(texts(cards)).toEqual(['卡片1bwfa']);
  });

  it('lists every warning but skip records only up to 50 entries', () => {
    const warnings = Array.from({ length: 10 }, (_, i) => ({ name: `w${i}.md`, reason: 'x' }));
    const dupes = Array.from({ length: 60 }, () => existing('同'));
    const { report } = finalizeImport(dupes, warnings, [existing('同')]);
    expect(report.duplicates).toBe(60);
    expect(report.records).toHaveLength(50);
    const many = Array.from({ length: 60 }, (_, i) => ({ name: `w${i}.md`, reason: 'x' }));
    expect(finalizeImport([], many, []).report.records).toHaveLength(60);
  });

  it('lists every file left out after the warnings and counts the files a record stands for', () => {
    const warning = { name: 'w.md', reason: '編碼可能有誤,匯入了但請檢查內容' };
    const unread = [
      { name: '筆記/locked.md', reason: '沒有讀取權限,已略過' },
      { name: '筆記', reason: '超過一次匯入 20000 個檔案的上限,另外 7 個檔案沒有讀取', files: 7 },
    ];
    const dupes = Array.from({ length: 60 }, () => existing('同'));
    const { report } = finalizeImport(dupes, [warning], [existing('同')], unread);
    expect(report.unreadFiles).toBe(8);
    expect(report.records.slice(0, 4)).toEqual([...[warning], ...unread, { name: '同', reason: '內容重複,已略過' }]);
    expect(report.records).toHaveLength(50);
  });

  it.each([
    ['## 標題 \n內文', '標題'],
    ['\n\n   \n### ', '(空白)'],
    ['x'.repeat(40), 'x'.repeat(30)],
  ])('names %j as %j', (md, name) => {
    expect(firstLine(md)).toBe(name);
  });
});
