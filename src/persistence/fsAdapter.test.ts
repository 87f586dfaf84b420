import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { INDEX_LOCKED_MESSAGE } from './indexFiles';
import { DATA, fileStoreFixture, testCard } from './testing/fileStoreFixture';
import { MemoryFileSystem } from './testing/memoryFileSystem';
import { buildCardFile } from './cardFile';
import { itemAt } from '../lib';

const NOW = new Date(2025, 2, 4, 5, 6, 7).getTime();
const STAMP = '20250304-050607';

const realImmediate = globalThis.setImmediate;

/** Runs the fake timers until the promise settles; a backup's digest needs turns of the real event loop too. */
async function settle<T>(promise: Promise<T>): Promise<T> {
  let settled = false;
  promise.then(
    () => (settled = true),
    () => (settled = true),
  );
  do {
    await vi.runAllTimersAsync();
    await new Promise((resolve) => realImmediate(resolve));
  } while (!settled);
  return promise;
}

function placement(cardId: string, x = 0) {
  return { cardId, x, y: 0, width: 480, height: 320 };
}

const indexOf = (fs: MemoryFileSystem) => JSON.parse(fs.read(`${DATA}/index.json`) ?? 'null');

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  for (const level of ['info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('loading the data folder', () => {
  it('makes the folders of a fresh start and stamps a new index', async () => {
    const { fs, adapter } = fileStoreFixture({ appVersion: '0.2.0' });
    const loaded = await settle(adapter.loadAll());
    expect(loaded).toEqual({
      cards: [],
      placements: [],
      links: [],
      sections: [],
      readFailures: 0,
      hadIndexFile: false,
    });
    expect(fs.dirs.has(`${DATA}/cards`)).toBe(true);
    expect(indexOf(fs)).toEqual({ schemaVersion: 2, appVersion: '0.2.0', placements: [], links: [], sections: [] });
    expect(fs.dirs.has(`${DATA}/backups`)).toBe(false);
  });

  it('skips conflict copies, leaves unreadable files alone and reports both once', async () => {
    const fs = new MemoryFileSystem();
    const id = '0b6c3a52-8d1e-4f0a-9a43-2f1d6c7e9b10';
    fs.put(`${DATA}/cards/${id}.md`, buildCardFile(testCard(id, 'mine')));
    fs.put(`${DATA}/cards/${id} (1).md`, 'theirs');
    fs.put(`${DATA}/cards/locked.md`, 'still here');
    fs.put(`${DATA}/cards/locked.md.tmp`, 'half');
    fs.put(`${DATA}/cards/placeholder.md`, '');
    fs.put(`${DATA}/.versions/gone/1.md`, 'old');
    fs.failOn('readTextFile', `${DATA}/cards/locked.md`);
    const { adapter, toast } = fileStoreFixture({ fs });
    const loaded = await settle(adapter.loadAll());
    expect(loaded.cards.map((card) => card.md)).toEqual(['mine']);
    expect(loaded.readFailures).toBe(2);
    expect(toast.mock.calls).toEqual([
      ['2 張卡片讀取失敗(常見原因:雲端同步未完成、檔案被鎖住)。卡片檔仍在磁碟上,請確認同步完成後重開 app。', 'error'],
      ['略過 1 個同步衝突副本檔(cards/ 內檔名帶尾碼的 .md)', 'info'],
    ]);
    await settle(adapter.saveCards([testCard(id, 'edited')], []));
    expect(fs.read(`${DATA}/cards/locked.md`)).toBe('still here');
    expect(fs.read(`${DATA}/cards/placeholder.md`)).toBe('');
    expect(fs.read(`${DATA}/cards/${id} (1).md`)).toBe('theirs');
    expect(fs.dirs.has(`${DATA}/.versions/gone`)).toBe(true);
  });

  it('reads card files at most a hundred at a time, in listing order', async () => {
    const fs = new MemoryFileSystem();
    const ids = Array.from({ length: 250 }, (_, i) => `c${String(i).padStart(3, '0')}`);
    for (const id of ids) fs.put(`${DATA}/cards/${id}.md`, buildCardFile(testCard(id)));
    let inFlight = 0;
    let most = 0;
    const read = fs.readTextFile.bind(fs);
    vi.spyOn(fs, 'readTextFile').mockImplementation(async (path) => {
      most = Math.max(most, ++inFlight);
      await Promise.resolve();
      inFlight -= 1;
      return read(path);
    });
    const { adapter } = fileStoreFixture({ fs });
    const loaded = await settle(adapter.loadAll());
    expect(loaded.cards.map((card) => card.id)).toEqual(ids);
    expect(most).toBe(100);
  });

  it('fails when index.json exists but cannot be read', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, '{}');
    fs.failOn('readTextFile', `${DATA}/index.json`, { message: 'EACCES' });
    await expect(fileStoreFixture({ fs }).adapter.loadAll()).rejects.toThrow('EACCES');
  });
});

describe('the start order: the embedding cache first, then the box', () => {
  it('reads the index once for both, and afresh when the start is retried', async () => {
    const fs = new MemoryFileSystem();
    fs.put(
      `${DATA}/index.json`,
      JSON.stringify({ schemaVersion: 2, placements: [placement('a')], links: [], sections: [] }),
    );
    fs.put(`${DATA}/cards/a.md`, buildCardFile(testCard('a')));
    const read = vi.spyOn(fs, 'readTextFile');
    const indexReads = () => read.mock.calls.filter(([path]) => path === `${DATA}/index.json`).length;
    const { adapter } = fileStoreFixture({ fs });
    await adapter.loadEmbeddings();
    expect((await settle(adapter.loadAll())).placements).toEqual([placement('a')]);
    expect(indexReads()).toBe(1);
    await settle(adapter.loadAll());
    expect(indexReads()).toBe(2);
  });

  it('never hands a retry the index read of a start that failed, so the board is not stamped empty', async () => {
    const fs = new MemoryFileSystem();
    const text = JSON.stringify({
      schemaVersion: 2,
      appVersion: '0.2.0',
      placements: [placement('a')],
      links: [],
      sections: [],
    });
    fs.put(`${DATA}/index.json`, text);
    fs.put(`${DATA}/cards/a.md`, buildCardFile(testCard('a')));
    let locked = true;
    const exists = fs.exists.bind(fs);
    vi.spyOn(fs, 'exists').mockImplementation(async (path) => !locked && exists(path));
    fs.failOn('mkdir', () => locked, { message: 'EACCES' });
    const { adapter } = fileStoreFixture({ fs, appVersion: '0.2.0' });
    await adapter.loadEmbeddings();
    await expect(adapter.loadAll()).rejects.toThrow('EACCES');
    locked = false;
    expect((await settle(adapter.loadAll())).placements).toEqual([placement('a')]);
    expect(fs.read(`${DATA}/index.json`)).toBe(text);
  });

  it('sets an unparsable index aside once and still reports that the box had one', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, '{"placements":');
    const { adapter, toast } = fileStoreFixture({ fs });
    expect(await adapter.loadEmbeddings()).toEqual([]);
    const loaded = await settle(adapter.loadAll());
    expect(loaded).toMatchObject({ hadIndexFile: true, placements: [] });
    expect(fs.list(DATA).filter((name) => name.startsWith('index.json.corrupt-'))).toHaveLength(1);
    expect(toast).toHaveBeenCalledOnce();
  });
});

describe('an unparsable index', () => {
  it('is set aside, reported with a folder action, and the board starts empty', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, 'null');
    fs.put(`${DATA}/cards/a.md`, buildCardFile(testCard('a')));
    const { adapter, toast, openFolder } = fileStoreFixture({ fs });
    const loaded = await settle(adapter.loadAll());
    expect(loaded).toMatchObject({ placements: [], links: [], sections: [], hadIndexFile: true });
    expect(loaded.cards).toHaveLength(1);
    expect(fs.read(`${DATA}/index.json.corrupt-${STAMP}`)).toBe('null');
    const [message, kind, options] = itemAt(toast.mock.calls, 0);
    expect([message.includes('壞掉的那份已經另存起來'), kind, options.durationMs, options.action.label]).toEqual([
      true,
      'error',
      20_000,
      '打開資料夾',
    ]);
    options.action.onClick();
    await vi.waitFor(() => expect(openFolder).toHaveBeenCalledWith(DATA), { timeout: 10_000 });
  });

  it('that cannot be set aside is never overwritten during the run', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, '{"placements":');
    fs.failOn('rename', `${DATA}/index.json`);
    const { adapter, toast } = fileStoreFixture({ fs, appVersion: '0.2.0' });
    await settle(adapter.loadAll());
    expect(itemAt(toast.mock.calls, 0)[2].durationMs).toBe(30_000);
    const save = adapter.savePlacements([placement('a')], []).catch((error: Error) => error.message);
    expect(await settle(save)).toBe(INDEX_LOCKED_MESSAGE);
    expect(fs.read(`${DATA}/index.json`)).toBe('{"placements":');
  });
});

describe('the start-up check', () => {
  it('backs up a schema-1 index, moves its embeddings out and stamps the new version', async () => {
    const fs = new MemoryFileSystem();
    const row = { cardId: 'a', mdHash: 'h', generatedAt: 1, vecB64: 'AACAPw==' };
    fs.put(
      `${DATA}/index.json`,
      JSON.stringify({ appVersion: '0.1.0', placements: [placement('a')], embeddings: [row] }),
    );
    fs.put(`${DATA}/cards/a.md`, buildCardFile(testCard('a')));
    const { adapter, toast } = fileStoreFixture({ fs, appVersion: '0.2.0' });
    await settle(adapter.loadAll());
    const folder = `v0.1.0-${STAMP}`;
    expect(toast).toHaveBeenCalledWith(`偵測到版本更新,已自動備份舊資料到 backups/${folder}`, 'info');
    expect(fs.list(`${DATA}/backups/${folder}`)).toEqual(['box.sha256', 'index.json']);
    expect(fs.list(`${DATA}/backups/${folder}/cards`)).toEqual(['a.md']);
    expect(JSON.parse(fs.read(`${DATA}/embeddings.json`)!)).toEqual({ embeddings: [row] });
    expect(indexOf(fs)).toEqual({
      schemaVersion: 2,
      appVersion: '0.2.0',
      placements: [placement('a')],
      links: [],
      sections: [],
    });
  });

  it.each([
    ['the same version', '0.2.0', '0.2.0'],
    ['an unknown host version', '0.2.0', undefined],
  ])('does nothing for %s', async (_name, stored, current) => {
    const fs = new MemoryFileSystem();
    const text = JSON.stringify({ schemaVersion: 2, appVersion: stored, placements: [], links: [], sections: [] });
    fs.put(`${DATA}/index.json`, text);
    const { adapter } = fileStoreFixture({ fs, appVersion: current });
    await settle(adapter.loadAll());
    expect(fs.read(`${DATA}/index.json`)).toBe(text);
    expect(fs.writes.filter((w) => w.op !== 'mkdir')).toEqual([]);
  });

  it('lets a read-only data folder start, only logging the failed backup and stamp', async () => {
    const fs = new MemoryFileSystem();
    const text = JSON.stringify({
      schemaVersion: 2,
      appVersion: '0.1.0',
      placements: [placement('a')],
      links: [],
      sections: [],
    });
    fs.put(`${DATA}/index.json`, text);
    fs.put(`${DATA}/cards/a.md`, buildCardFile(testCard('a')));
    for (const op of ['mkdir', 'writeTextFile', 'rename', 'copyFile', 'remove'] as const)
      fs.failOn(op, () => true, { message: 'EROFS' });
    const { adapter, toast } = fileStoreFixture({ fs, appVersion: '0.2.0' });
    const loaded = await settle(adapter.loadAll());
    expect(loaded.cards.map((card) => card.id)).toEqual(['a']);
    expect(toast).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith('[dataSafety] 自動備份失敗', expect.any(Error));
    expect(console.error).toHaveBeenCalledWith(
      '[dataSafety] 版本戳記寫入失敗(下次 autosave 會再寫)',
      expect.any(Error),
    );
    expect(fs.read(`${DATA}/index.json`)).toBe(text);
  });

  it('fails the start when the moved embeddings cannot be written', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, JSON.stringify({ embeddings: [{ cardId: 'a', vecB64: '' }] }));
    fs.failOn('writeTextFile', `${DATA}/embeddings.json.tmp`, { message: 'read-only' });
    const load = fileStoreFixture({ fs })
      .adapter.loadAll()
      .catch((error: Error) => error.message);
    expect(await settle(load)).toBe('read-only');
  });
});

describe('saving', () => {
  it('writes card files, keeps a version before a delete, and removes the file', async () => {
    const { fs, adapter } = fileStoreFixture();
    await settle(adapter.loadAll());
    await adapter.saveCards([testCard('a', 'one'), testCard('b')], []);
    expect(fs.read(`${DATA}/cards/a.md`)).toBe(buildCardFile(testCard('a', 'one')));
    await adapter.saveCards([], ['a', 'never-written']);
    expect(fs.read(`${DATA}/cards/a.md`)).toBeUndefined();
    expect(fs.list(`${DATA}/.versions/a`)).toEqual([`${NOW}.md`]);
  });

  it('stops at the first failing card write', async () => {
    const { fs, adapter } = fileStoreFixture();
    fs.failOn('writeTextFile', `${DATA}/cards/b.md.tmp`, { message: 'disk full' });
    await expect(adapter.saveCards([testCard('a'), testCard('b'), testCard('c')], ['d'])).rejects.toThrow('disk full');
    expect(fs.list(`${DATA}/cards`)).toEqual(['a.md']);
  });

  it('merges rows into the index in place and at the end, in one write per round', async () => {
    const { fs, adapter } = fileStoreFixture();
    await settle(adapter.loadAll());
    await settle(adapter.savePlacements([placement('a'), placement('b'), placement('c')], []));
    const writesBefore = fs.writes.length;
    const link = { id: 'l1', fromId: 'a', toId: 'b', type: 'manual' as const, createdAt: 1 };
    await settle(
      Promise.all([
        adapter.savePlacements([placement('b', 9), placement('d')], ['a']),
        adapter.saveLinks([link], []),
        adapter.saveSections([], []),
      ]),
    );
    expect(indexOf(fs)).toMatchObject({
      placements: [placement('b', 9), placement('c'), placement('d')],
      links: [link],
    });
    expect(fs.writes.slice(writesBefore).map((w) => w.op)).toEqual(['writeTextFile', 'rename']);
  });

  it('keeps embedding rows encoded, in first-seen order, and skips rows that do not decode', async () => {
    const { fs, adapter } = fileStoreFixture();
    fs.put(
      `${DATA}/embeddings.json`,
      JSON.stringify({ embeddings: [{ cardId: 'bad', mdHash: 'x', generatedAt: 1, vecB64: '!!' }] }),
    );
    const vec = Float32Array.of(0.5, -1);
    await settle(adapter.saveEmbeddings([{ cardId: 'a', mdHash: 'h1', generatedAt: 2, vec }], []));
    await settle(adapter.saveEmbeddings([{ cardId: 'bad', mdHash: 'h2', generatedAt: 3, vec }], []));
    expect(JSON.parse(fs.read(`${DATA}/embeddings.json`)!).embeddings.map((r: { cardId: string }) => r.cardId)).toEqual(
      ['bad', 'a'],
    );
    fs.put(`${DATA}/embeddings.json`, JSON.stringify({ embeddings: [{ cardId: 'bad', vecB64: '!!' }] }));
    const fresh = fileStoreFixture({ fs }).adapter;
    expect(await fresh.loadEmbeddings()).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith('[fsAdapter] 略過壞掉的 embedding row', 'bad');
  });

  it('reads an unparsable cache as empty', async () => {
    const { fs, adapter } = fileStoreFixture();
    fs.put(`${DATA}/embeddings.json`, '{"embeddings":[');
    expect(await adapter.loadEmbeddings()).toEqual([]);
  });

  it('writes nothing once the write barrier is set, not even rounds scheduled before it', async () => {
    const { fs, adapter, barrier, files } = fileStoreFixture();
    await settle(adapter.loadAll());
    const before = fs.writes.length;
    const pending = [
      adapter.savePlacements([placement('b')], []),
      adapter.saveEmbeddings([{ cardId: 'b', mdHash: 'h', generatedAt: 1, vec: Float32Array.of(1) }], []),
    ];
    barrier.set();
    await settle(
      Promise.all([
        ...pending,
        adapter.saveCards([testCard('a')], []),
        adapter.savePlacements([placement('a')], []),
        adapter.saveEmbeddings([{ cardId: 'a', mdHash: 'h', generatedAt: 1, vec: Float32Array.of(1) }], []),
        files.flushIndex(),
        files.flushEmbeddings(),
      ]),
    );
    expect(fs.writes.length).toBe(before);
  });

  it('clears the cards not kept and both files before a restore, leaving versions and backups', async () => {
    const { fs, adapter, barrier } = fileStoreFixture();
    fs.put(`${DATA}/cards/a.md`, 'A');
    fs.put(`${DATA}/cards/b.md`, 'B');
    fs.put(`${DATA}/.versions/a/1.md`, 'old');
    fs.put(`${DATA}/backups/pre-restore-${STAMP}/index.json`, '{}');
    await settle(adapter.loadAll());
    await settle(adapter.savePlacements([placement('a')], []));
    barrier.set();
    await settle(adapter.clearAll(new Set(['A.md', 'b.md'])));
    expect(fs.list(`${DATA}/cards`)).toEqual(['b.md']);
    expect(indexOf(fs)).toEqual({ schemaVersion: 2, placements: [], links: [], sections: [] });
    expect(fs.read(`${DATA}/embeddings.json`)).toBe('{"embeddings":[]}');
    expect(fs.read(`${DATA}/.versions/a/1.md`)).toBe('old');
    expect(fs.list(`${DATA}/backups/pre-restore-${STAMP}`)).toEqual(['index.json']);
  });
});
