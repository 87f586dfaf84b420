import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DATA, fileStoreFixture, testCard } from './testing/fileStoreFixture';
import { itemAt } from '../lib';

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;

describe('card versions', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => vi.useRealTimers());

  const names = (fs: { list(folder: string): string[] }, id: string) => fs.list(`${DATA}/.versions/${id}`);

  it('keeps the previous text at the first change, then at most once per ten minutes', async () => {
    const { fs, versions } = fileStoreFixture();
    versions.noteLoaded([testCard('a', 'v1')]);
    const write = async (md: string) => {
      await versions.beforeWrite(testCard('a', md));
      versions.noteWritten(testCard('a', md));
    };
    await write('v2');
    expect(names(fs, 'a')).toEqual(['1700000000000.md']);
    vi.advanceTimersByTime(9 * MINUTE);
    await write('v3');
    await write('v3');
    expect(names(fs, 'a')).toHaveLength(1);
    vi.advanceTimersByTime(MINUTE);
    await write('v4');
    const kept = await versions.list('a');
    expect(kept.map((v) => v.card.md)).toEqual(['v3', 'v1']);
    expect(itemAt(kept, 0).savedAt).toBe(1_700_000_000_000 + 10 * MINUTE);
  });

  it('keeps at most twenty, naming versions of one millisecond one apart', async () => {
    const { fs, versions } = fileStoreFixture();
    for (let i = 0; i < 21; i++) await versions.snapshotNow(testCard('a', `text ${i}`));
    const kept = names(fs, 'a');
    expect(kept).toHaveLength(20);
    expect(kept[0]).toBe('1700000000001.md');
    expect(kept.at(-1)).toBe('1700000000020.md');
  });

  it('keeps the last text before a delete whatever its age, once for an unchanged text', async () => {
    const { fs, versions } = fileStoreFixture();
    versions.noteLoaded([testCard('a', 'kept')]);
    await versions.snapshotNow(testCard('a', 'older'));
    vi.advanceTimersByTime(MINUTE);
    await versions.beforeDelete('a');
    versions.noteWritten(testCard('a', 'kept'));
    await versions.beforeDelete('a');
    expect((await versions.list('a')).map((v) => v.card.md)).toEqual(['kept', 'older']);
    expect(names(fs, 'a')).toHaveLength(2);
  });

  it('never fails the caller when the version cannot be written', async () => {
    const { fs, versions } = fileStoreFixture();
    fs.failOn('writeTextFile', /\.versions/);
    versions.noteLoaded([testCard('a', 'v1')]);
    await expect(versions.beforeWrite(testCard('a', 'v2'))).resolves.toBeUndefined();
    expect(console.warn).toHaveBeenCalledWith('[cardVersions] 存版 失敗', expect.any(Error));
  });

  it('leaves unreadable version files out of the list', async () => {
    const { fs, versions } = fileStoreFixture();
    fs.put(`${DATA}/.versions/a/5.md`, '---\n---\nfive');
    fs.put(`${DATA}/.versions/a/6.md`, 'six');
    fs.put(`${DATA}/.versions/a/notes.md`, 'not a version');
    fs.failOn('readTextFile', `${DATA}/.versions/a/6.md`);
    expect(await versions.list('a')).toEqual([{ savedAt: 5, card: expect.objectContaining({ id: 'a', md: 'five' }) }]);
  });

  it('offers no damaged version and labels one without its own time by when it was saved', async () => {
    const { fs, versions } = fileStoreFixture();
    fs.put(`${DATA}/.versions/a/1.md`, '');
    fs.put(`${DATA}/.versions/a/2.md`, 'broken \uFFFD bytes');
    fs.put(`${DATA}/.versions/a/3.md`, '---\nid: a\nupdatedAt: 3');
    fs.put(`${DATA}/.versions/a/4.md`, '---\nupdatedAt: soon\n---\nfour');
    const list = await versions.list('a');
    expect(list.map((v) => [v.savedAt, v.card.md, v.card.updatedAt])).toEqual([[4, 'four', 4]]);
  });

  it('a version folder that cannot be listed is an error, a missing one no versions', async () => {
    const { fs, versions } = fileStoreFixture();
    expect(await versions.list('none')).toEqual([]);
    fs.put(`${DATA}/.versions/a/5.md`, 'five');
    fs.failOn('readDir', `${DATA}/.versions/a`);
    await expect(versions.list('a')).rejects.toThrow();
  });

  it('says whether the safety version before a restore is on disk', async () => {
    const { fs, versions } = fileStoreFixture();
    expect(await versions.snapshotNow(testCard('a', 'kept'))).toEqual({ ok: true });
    expect(await versions.snapshotNow(testCard('a', 'kept'))).toEqual({ ok: true });
    fs.failOn('writeTextFile', /\.versions/, { message: 'disk full' });
    expect(await versions.snapshotNow(testCard('a', 'new text'))).toEqual({ ok: false, reason: 'disk full' });
  });

  it('removes the folders of vanished cards once their newest version is over thirty days old', async () => {
    const { fs, versions } = fileStoreFixture();
    const now = Date.now();
    fs.put(`${DATA}/.versions/gone-old/${now - 31 * DAY}.md`, 'x');
    fs.put(`${DATA}/.versions/gone-recent/${now - 40 * DAY}.md`, 'x');
    fs.put(`${DATA}/.versions/gone-recent/${now - 29 * DAY}.md`, 'x');
    fs.put(`${DATA}/.versions/kept/${now - 90 * DAY}.md`, 'x');
    await versions.pruneOrphans(new Set(['kept']));
    expect(fs.dirs.has(`${DATA}/.versions/gone-old`)).toBe(false);
    expect(names(fs, 'gone-recent')).toHaveLength(2);
    expect(names(fs, 'kept')).toHaveLength(1);
  });
});
