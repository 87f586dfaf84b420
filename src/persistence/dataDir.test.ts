import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createDataDir, DATA_DIR_KEY, IN_USE, type DataDirDeps } from './dataDir';
import { MemoryFileSystem } from './testing/memoryFileSystem';

const HOME = '/home/u';
const DEFAULT = '/home/u/Tavik/vellora';
const LEGACY_BASE = '/home/u/.local/share/app.tavik';
const LEGACY = `${LEGACY_BASE}/vellora`;

function memoryStorage(): Storage {
  const map = new Map<string, string>();
  return {
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
    removeItem: (key: string) => void map.delete(key),
  } as Storage;
}

function setup(overrides: Partial<DataDirDeps> = {}) {
  const fs = new MemoryFileSystem();
  const storage = memoryStorage();
  const toast = vi.fn();
  const flushAll = vi.fn(async () => {});
  const pickFolder = vi.fn(async (): Promise<unknown> => null);
  const dataDir = createDataDir({
    fs,
    isDesktop: () => true,
    homeDir: async () => `${HOME}/`,
    appDataDir: async () => LEGACY_BASE,
    storage: () => storage,
    pickFolder,
    flushAll,
    toast,
    lockDataFolder: async () => ({ held: true, reached: false }),
    ...overrides,
  });
  return { fs, storage, toast, flushAll, pickFolder, dataDir };
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('resolving the data folder', () => {
  it.each([
    ['nothing chosen', {}, '/home/u/Tavik'],
    ['an override with a trailing separator', { override: '/mnt/sync///' }, '/mnt/sync'],
    ['an override of white space only', { override: '  ' }, '/home/u/Tavik'],
    ['a pointer under the default base', { pointer: [DEFAULT, '/mnt/sync/'] }, '/mnt/sync'],
    ['a pointer under the legacy base', { pointer: [LEGACY, '/mnt/sync'] }, '/mnt/sync'],
    ['a pointer of white space only', { pointer: [DEFAULT, ' \n'] }, '/home/u/Tavik'],
  ] as const)('%s', async (_name, given: { override?: string; pointer?: readonly [string, string] }, expected) => {
    const { fs, storage, dataDir } = setup();
    fs.put('/mnt/sync/vellora/index.json', '{}');
    if (given.override !== undefined) storage.setItem(DATA_DIR_KEY, given.override);
    if (given.pointer) fs.put(`${given.pointer[0]}/data-dir-pointer.txt`, given.pointer[1]);
    expect(await dataDir.resolveDataBase()).toBe(expected);
    if (given.pointer && expected === '/mnt/sync') expect(storage.getItem(DATA_DIR_KEY)).toBe(given.pointer[1]);
  });

  it('skips a pointer whose folder is gone and says so', async () => {
    const { fs, storage, toast, dataDir } = setup();
    fs.put(`${DEFAULT}/data-dir-pointer.txt`, '/media/usb');
    expect(await dataDir.resolveDataBase()).toBe('/home/u/Tavik');
    expect(storage.getItem(DATA_DIR_KEY)).toBeNull();
    expect(toast).toHaveBeenCalledWith(expect.stringContaining('/media/usb/vellora'), 'error');
  });

  it('never creates a chosen folder that is gone, and lets a retry succeed once it is back', async () => {
    const { fs, storage, dataDir } = setup();
    storage.setItem(DATA_DIR_KEY, '/media/usb');
    await expect(dataDir.velloraPath('vellora/cards')).rejects.toThrow('/media/usb/vellora');
    fs.put('/media/usb/vellora/index.json', '{}');
    expect(await dataDir.velloraPath('vellora/cards')).toBe('/media/usb/vellora/cards');
    expect(fs.dirs.has('/home/u/Tavik')).toBe(false);
  });

  it('copies the legacy data once, index last, and leaves the legacy folder as it was', async () => {
    const { fs, dataDir } = setup();
    fs.put(`${LEGACY}/cards/a.md`, 'A');
    fs.put(`${LEGACY}/cards/notes.txt`, 'skip');
    fs.put(`${LEGACY}/embeddings.json`, '{"embeddings":[]}');
    fs.put(`${LEGACY}/index.json`, '{"schemaVersion":2}');
    expect(await dataDir.resolveDataBase()).toBe('/home/u/Tavik');
    expect(fs.list(`${DEFAULT}/cards`)).toEqual(['a.md']);
    expect(
      fs.writes
        .filter((w) => w.op === 'copyFile')
        .map((w) => w.path)
        .at(-1),
    ).toBe(`${DEFAULT}/index.json`);
    expect(fs.read(`${LEGACY}/cards/a.md`)).toBe('A');

    fs.put(`${LEGACY}/cards/b.md`, 'B');
    await createDataDir(setupDeps(fs)).resolveDataBase();
    expect(fs.list(`${DEFAULT}/cards`)).toEqual(['a.md']);
  });

  it('copies nothing from a legacy folder without an index', async () => {
    const { fs, dataDir } = setup();
    fs.put(`${LEGACY}/cards/a.md`, 'A');
    expect(await dataDir.resolveDataBase()).toBe('/home/u/Tavik');
    expect(fs.dirs.has(`${DEFAULT}/cards`)).toBe(false);
  });

  it('uses the legacy folder when the copy fails part-way, and copies again next start', async () => {
    const { fs, dataDir } = setup();
    fs.put(`${LEGACY}/cards/a.md`, 'A');
    fs.put(`${LEGACY}/cards/b.md`, 'B');
    fs.put(`${LEGACY}/index.json`, '{}');
    fs.failOn('copyFile', `${LEGACY}/cards/b.md`, { times: 1 });
    expect(await dataDir.resolveDataBase()).toBe(LEGACY_BASE);
    expect(fs.read(`${DEFAULT}/index.json`)).toBeUndefined();
    expect(await createDataDir(setupDeps(fs)).resolveDataBase()).toBe('/home/u/Tavik');
    expect(fs.list(`${DEFAULT}/cards`)).toEqual(['a.md', 'b.md']);
  });
});

function setupDeps(fs: MemoryFileSystem): DataDirDeps {
  return {
    fs,
    isDesktop: () => true,
    homeDir: async () => HOME,
    appDataDir: async () => LEGACY_BASE,
    storage: () => memoryStorage(),
    pickFolder: async () => null,
    flushAll: async () => {},
    toast: () => {},
    lockDataFolder: async () => ({ held: true, reached: false }),
  };
}

describe('one program per data folder', () => {
  it('locks the folder it settles on before writing into it, and writes nothing when another program holds it', async () => {
    const locked: string[] = [];
    const { dataDir } = setup({
      lockDataFolder: async (folder) => (locked.push(folder), { held: true, reached: false }),
    });
    expect(await dataDir.resolveDataBase()).toBe('/home/u/Tavik');
    expect(locked).toEqual([DEFAULT]);

    const taken = setup({ lockDataFolder: async () => ({ held: false, reached: false }) });
    taken.fs.put(`${LEGACY}/cards/a.md`, 'A');
    taken.fs.put(`${LEGACY}/index.json`, '{}');
    const before = new Map(taken.fs.files);
    await expect(taken.dataDir.velloraPath('vellora/index.json')).rejects.toThrow(IN_USE(DEFAULT));
    expect(taken.fs.files).toEqual(before);
    expect(taken.fs.writes).toEqual([]);

    const brought = setup({ lockDataFolder: async () => ({ held: false, reached: true }) });
    await expect(brought.dataDir.resolveDataBase()).rejects.toThrow('已經在另一個 Tavik 視窗開著');
  });
});

describe('choosing a data folder', () => {
  it('is desktop-only and asks the host nothing in a browser', async () => {
    const { dataDir, pickFolder } = setup({ isDesktop: () => false });
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: false, changed: false, reason: '此功能僅在桌面版可用' });
    expect(pickFolder).not.toHaveBeenCalled();
  });

  it.each([null, ['/a', '/b'], ''])('treats the answer %j as cancelled', async (answer) => {
    const { dataDir, pickFolder } = setup();
    pickFolder.mockResolvedValue(answer);
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: false, changed: false, reason: '已取消' });
  });

  it('does nothing for the folder already in use', async () => {
    const { dataDir, pickFolder, flushAll } = setup();
    pickFolder.mockResolvedValue('/home/u/Tavik/');
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: true, changed: false, reason: '已經是這個資料夾' });
    expect(flushAll).not.toHaveBeenCalled();
  });

  it('flushes, copies card files, the cache and then the index, and points to the new folder', async () => {
    const { fs, storage, dataDir, pickFolder, flushAll } = setup();
    fs.put(`${DEFAULT}/cards/a.md`, 'A');
    fs.put(`${DEFAULT}/.versions/a/1.md`, 'old');
    fs.put(`${DEFAULT}/embeddings.json`, 'E');
    fs.put(`${DEFAULT}/index.json`, 'I');
    pickFolder.mockResolvedValue('/mnt/sync/');
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: true, changed: true });
    expect(flushAll).toHaveBeenCalled();
    expect(fs.writes.filter((w) => w.op === 'writeTextFile').map((w) => w.path)).toEqual([
      '/mnt/sync/vellora/cards/a.md',
      '/mnt/sync/vellora/embeddings.json',
      '/mnt/sync/vellora/index.json',
      `${DEFAULT}/data-dir-pointer.txt`,
    ]);
    expect(fs.read(`${DEFAULT}/data-dir-pointer.txt`)).toBe('/mnt/sync');
    expect(storage.getItem(DATA_DIR_KEY)).toBe('/mnt/sync');
    expect(fs.read('/mnt/sync/vellora/.versions/a/1.md')).toBeUndefined();
  });

  it('uses the data already at the new folder as it stands', async () => {
    const { fs, dataDir, pickFolder } = setup();
    fs.put(`${DEFAULT}/cards/a.md`, 'A');
    fs.put('/mnt/Sync/vellora/index.json', 'theirs');
    pickFolder.mockResolvedValue('/mnt/Sync');
    expect((await dataDir.chooseDataFolder()).changed).toBe(true);
    expect(fs.read('/mnt/Sync/vellora/cards/a.md')).toBeUndefined();
    expect(fs.read('/mnt/Sync/vellora/index.json')).toBe('theirs');
  });

  it('keeps the current folder when the copy fails, and a retry finishes it', async () => {
    const { fs, storage, dataDir, pickFolder } = setup();
    fs.put(`${DEFAULT}/cards/a.md`, 'A');
    fs.put(`${DEFAULT}/index.json`, 'I');
    fs.failOn('writeTextFile', '/mnt/sync/vellora/index.json', { times: 1, message: 'no space' });
    pickFolder.mockResolvedValue('/mnt/sync');
    const result = await dataDir.chooseDataFolder();
    expect(result).toMatchObject({ ok: false, changed: false });
    expect(result.reason).toContain('沒有搬過去(no space)');
    expect(storage.getItem(DATA_DIR_KEY)).toBeNull();
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: true, changed: true });
    expect(fs.read('/mnt/sync/vellora/index.json')).toBe('I');
  });

  it('reports a settings store that refuses the choice', async () => {
    const broken = {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
      removeItem: () => {},
    };
    const { dataDir, pickFolder } = setup({ storage: () => broken });
    pickFolder.mockResolvedValue('/mnt/sync');
    expect(await dataDir.chooseDataFolder()).toEqual({ ok: false, changed: false, reason: '無法寫入設定' });
  });
});

describe('resetting to the default folder', () => {
  it('drops the choice and both pointers, or says nothing changed', async () => {
    const { fs, storage, dataDir } = setup();
    expect(dataDir.resetDataFolder()).toEqual({ changed: false });
    storage.setItem(DATA_DIR_KEY, '/mnt/sync');
    fs.put(`${DEFAULT}/data-dir-pointer.txt`, '/mnt/sync');
    fs.put(`${LEGACY}/data-dir-pointer.txt`, '/mnt/sync');
    fs.failOn('remove', `${DEFAULT}/data-dir-pointer.txt`, { times: 1 });
    expect(dataDir.resetDataFolder()).toEqual({ changed: true });
    await vi.waitFor(() => expect(fs.read(`${LEGACY}/data-dir-pointer.txt`)).toBeUndefined(), { timeout: 10_000 });
    expect(storage.getItem(DATA_DIR_KEY)).toBeNull();
    expect(await dataDir.getEffectiveDataDir()).toBe(DEFAULT);
  });
});
