import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backupStamp } from './dataSafety';
import { DATA, fileStoreFixture } from './testing/fileStoreFixture';

describe('backups', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: new Date(2025, 0, 9, 8, 7, 6) });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => vi.useRealTimers());

  it('stamps local time as YYYYMMDD-HHMMSS', () => {
    expect(backupStamp(new Date(2024, 11, 31, 23, 5, 9))).toBe('20241231-230509');
  });

  it('copies the index and the card files, not the cache or versions', async () => {
    const { fs, safety } = fileStoreFixture();
    fs.put(`${DATA}/index.json`, 'I');
    fs.put(`${DATA}/embeddings.json`, 'E');
    fs.put(`${DATA}/cards/a.md`, 'A');
    fs.put(`${DATA}/cards/a.md.tmp`, 'half');
    fs.put(`${DATA}/.versions/a/1.md`, 'old');
    const name = await safety.backupData('pre-restore');
    expect(name).toBe('pre-restore-20250109-080706');
    expect(fs.list(`${DATA}/backups/${name}`)).toEqual(['box.sha256', 'index.json']);
    expect(fs.list(`${DATA}/backups/${name}/cards`)).toEqual(['a.md']);
  });

  it('answers nothing when a copy fails, keeping what was copied under a name that says it is unfinished', async () => {
    const { fs, safety } = fileStoreFixture();
    fs.put(`${DATA}/index.json`, 'I');
    fs.put(`${DATA}/cards/a.md`, 'A');
    fs.failOn('copyFile', `${DATA}/cards/a.md`);
    expect(await safety.backupData('v1')).toBeNull();
    expect(console.error).toHaveBeenCalledWith('[dataSafety] 自動備份失敗', expect.any(Error));
    expect(fs.list(`${DATA}/backups/v1-20250109-080706.partial`)).toEqual(['index.json']);
    expect(fs.dirs.has(`${DATA}/backups/v1-20250109-080706`)).toBe(false);
  });

  it.each([
    [
      'a pre-restore backup among version backups is newest, so it stays',
      [
        'v0.9.1-20241201-000000',
        'v0.9.2-20241202-000000',
        'v0.9.3-20241203-000000',
        'v0.9.4-20241204-000000',
        'pre-restore-20241205-000000',
      ],
      'v0.9.1-20241201-000000',
    ],
    [
      'a version label that sorts first by name is not removed first',
      [
        'v0.10.0-20241205-000000',
        'v0.9.1-20241201-000000',
        'v0.9.2-20241202-000000',
        'v0.9.3-20241203-000000',
        'v0.9.4-20241204-000000',
      ],
      'v0.9.1-20241201-000000',
    ],
  ])('prunes to five by time stamp: %s', async (_name, existing, removed) => {
    const { fs, safety } = fileStoreFixture();
    for (const name of existing) fs.put(`${DATA}/backups/${name}/index.json`, '{}');
    const made = await safety.backupData('pre-restore');
    const left = [...fs.dirs].filter((dir) => /\/backups\/[^/]+$/.test(dir)).map((dir) => dir.split('/').at(-1));
    expect(left.sort()).toEqual([...existing.filter((name) => name !== removed), made].sort());
  });

  it('goes on pruning when one removal fails', async () => {
    const { fs, safety } = fileStoreFixture();
    const existing = [
      'v1-20240101-000000',
      'v1-20240102-000000',
      'v1-20240103-000000',
      'v1-20240104-000000',
      'v1-20240105-000000',
      'v1-20240106-000000',
    ];
    for (const name of existing) fs.put(`${DATA}/backups/${name}/index.json`, '{}');
    fs.failOn('remove', `${DATA}/backups/${existing[0]}`);
    await safety.backupData('v1');
    expect(fs.dirs.has(`${DATA}/backups/${existing[0]}`)).toBe(true);
    expect(fs.dirs.has(`${DATA}/backups/${existing[1]}`)).toBe(false);
    expect(console.warn).toHaveBeenCalledWith('[dataSafety] 刪舊備份失敗', existing[0], expect.any(Error));
  });

  it('removes the folder an earlier version left, once', async () => {
    const { fs, safety } = fileStoreFixture();
    fs.put(`${DATA}/snapshots/x.json`, '{}');
    expect(await safety.removeLegacySnapshots()).toBe(true);
    expect(await safety.removeLegacySnapshots()).toBe(false);
  });
});
