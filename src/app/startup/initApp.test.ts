// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCameraStore } from '../../canvas';
import { createBrowserAdapter, buildCardFile, type StorageAdapter } from '../../persistence';
import { DATA, fileStoreFixture, testCard } from '../../persistence/testing/fileStoreFixture';
import { MemoryFileSystem } from '../../persistence/testing/memoryFileSystem';
import { useCardStore, useLinkStore } from '../../store';
import { resetStores } from '../../store/testFixtures';
import { CAMERA_KEY } from './cameraMemory';
import { createInitApp, type StartupDeps } from './initApp';

function startWith(adapter: StorageAdapter, overrides: Partial<StartupDeps> = {}) {
  const deps = {
    loadEmbeddingCache: vi.fn(async () => {}),
    getAdapter: async () => adapter,
    isDesktop: () => true,
    writeStartupLog: vi.fn(async (_line: string) => {}),
    removeLegacySnapshots: vi.fn(async () => false),
    startAutosave: vi.fn(),
    ...overrides,
  };
  return { deps, initApp: createInitApp(deps) };
}

const fileAdapter = (fs: MemoryFileSystem) => fileStoreFixture({ fs }).adapter;

beforeEach(() => {
  resetStores();
  localStorage.clear();
  useCameraStore.getState().setCamera({ x: 0, y: 0, zoom: 1 });
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('initApp', () => {
  it('seeds four linked welcome cards on a first start, writes them, then starts autosave', async () => {
    const fs = new MemoryFileSystem();
    const { deps, initApp } = startWith(fileAdapter(fs));
    await initApp();
    const { cards, placements } = useCardStore.getState();
    expect(cards.size).toBe(4);
    expect([...placements.values()].map((p) => [p.x, p.y, p.width, p.height])).toEqual([
      [0, 0, 480, 320],
      [700, 0, 480, 320],
      [0, 400, 480, 320],
      [700, 400, 480, 320],
    ]);
    const ids = [...cards.keys()];
    expect([...useLinkStore.getState().links.values()].map((l) => [l.fromId, l.toId, l.type])).toEqual([
      [ids[0], ids[1], 'manual'],
      [ids[1], ids[2], 'manual'],
      [ids[2], ids[3], 'manual'],
    ]);
    expect(fs.list(`${DATA}/cards`)).toHaveLength(4);
    expect(JSON.parse(fs.read(`${DATA}/index.json`)!).links).toHaveLength(3);
    expect(deps.startAutosave).toHaveBeenCalledOnce();
    expect(useCameraStore.getState().zoom).not.toBe(1);
  });

  it.each([
    ['an index without cards', (fs: MemoryFileSystem) => fs.put(`${DATA}/index.json`, '{"schemaVersion":2}')],
    [
      'a lone card file that cannot be read',
      (fs: MemoryFileSystem) => {
        fs.put(`${DATA}/cards/a.md`, 'locked');
        fs.failOn('readTextFile', `${DATA}/cards/a.md`);
      },
    ],
  ])('seeds nothing for %s', async (_name, prepare) => {
    const fs = new MemoryFileSystem();
    prepare(fs);
    await startWith(fileAdapter(fs)).initApp();
    expect(useCardStore.getState().cards.size).toBe(0);
    expect(fs.read(`${DATA}/cards/a.md`) ?? 'none').not.toContain('歡迎');
  });

  it('moves inline tags into the stored card only, keeping the file as it is', async () => {
    const fs = new MemoryFileSystem();
    const file = buildCardFile({ ...testCard('a', '# Idea #plan'), metadata: { tags: ['old', 'plan'] } });
    fs.put(`${DATA}/cards/a.md`, file);
    fs.put(`${DATA}/cards/b.md`, buildCardFile(testCard('b', 'no tags')));
    await startWith(fileAdapter(fs)).initApp();
    const card = useCardStore.getState().cards.get('a')!;
    expect(card.md).not.toContain('#plan');
    expect(card.metadata.tags).toEqual(['old', 'plan']);
    expect(fs.read(`${DATA}/cards/a.md`)).toBe(file);
  });

  it.each([
    ['a valid camera', '{"x":10,"y":-20,"zoom":2}', { x: 10, y: -20, zoom: 2 }],
    ['a zoom of 5', '{"x":10,"y":-20,"zoom":5}', null],
    ['a missing x', '{"y":-20,"zoom":1}', null],
    ['text that is not JSON', '{x', null],
  ])('restores %s or fits the view to the cards', async (_name, stored, expected) => {
    localStorage.setItem(CAMERA_KEY, stored);
    const adapter = createBrowserAdapter();
    await startWith(adapter).initApp();
    const { x, y, zoom } = useCameraStore.getState();
    if (expected) expect({ x, y, zoom }).toEqual(expected);
    else expect(zoom).toBeLessThan(1);
  });

  it('remembers the camera 300 ms after the last change', async () => {
    vi.useFakeTimers();
    await startWith(createBrowserAdapter()).initApp();
    useCameraStore.getState().setCamera({ x: 1, y: 2, zoom: 0.5 });
    vi.advanceTimersByTime(200);
    useCameraStore.getState().setCamera({ x: 3, y: 4, zoom: 0.5 });
    vi.advanceTimersByTime(299);
    expect(localStorage.getItem(CAMERA_KEY)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(localStorage.getItem(CAMERA_KEY)).toBe('{"x":3,"y":4,"zoom":0.5}');
    vi.useRealTimers();
  });

  it('logs one timing line and writes it, dated, as the start-up log in the desktop host', async () => {
    const { deps, initApp } = startWith(createBrowserAdapter());
    await initApp();
    const line = vi
      .mocked(console.info)
      .mock.calls.map((c) => String(c[0]))
      .find((l) => l.startsWith('[startup]'));
    expect(line).toMatch(/^\[startup\] cards=4 embedCache=\d+ms load=\d+ms hydrate=\d+ms total=\d+ms$/);
    expect(deps.writeStartupLog).toHaveBeenCalledWith(
      expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[startup\] .*\n$/),
    );
    expect(deps.loadEmbeddingCache).toHaveBeenCalledOnce();
  });

  it('says the start has finished writing only once its log line and the old snapshots are settled', async () => {
    let finishLog = () => {};
    let failRemoval = (_error: Error) => {};
    const onStartupWritten = vi.fn();
    const written = new Promise<void>((resolve) => onStartupWritten.mockImplementation(() => resolve()));
    const { initApp } = startWith(createBrowserAdapter(), {
      writeStartupLog: () => new Promise<void>((resolve) => (finishLog = resolve)),
      removeLegacySnapshots: () => new Promise<boolean>((_resolve, reject) => (failRemoval = reject)),
      onStartupWritten,
    });
    await initApp();
    finishLog();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onStartupWritten).not.toHaveBeenCalled();
    failRemoval(new Error('busy'));
    await written;
    expect(onStartupWritten).toHaveBeenCalledOnce();
  });

  it('loads the embedding cache before the box, and fails the start when it cannot', async () => {
    const adapter = createBrowserAdapter();
    const order: string[] = [];
    const loadAll = adapter.loadAll.bind(adapter);
    vi.spyOn(adapter, 'loadAll').mockImplementation(() => (order.push('box'), loadAll()));
    const loadEmbeddingCache = vi
      .fn(async () => void order.push('cache'))
      .mockRejectedValueOnce(new Error('找不到選定的資料夾'));
    const { initApp } = startWith(adapter, { loadEmbeddingCache });
    await expect(initApp()).rejects.toThrow('找不到選定的資料夾');
    expect(order).toEqual([]);
    await initApp();
    expect(order).toEqual(['cache', 'box']);
  });

  it('shares one start between callers and starts afresh after a failure', async () => {
    const adapter = createBrowserAdapter();
    const loadAll = vi.spyOn(adapter, 'loadAll').mockRejectedValueOnce(new Error('EACCES'));
    const { deps, initApp } = startWith(adapter, { isDesktop: () => false });
    await expect(initApp()).rejects.toThrow('EACCES');
    expect(deps.startAutosave).not.toHaveBeenCalled();
    const first = initApp();
    expect(initApp()).toBe(first);
    await first;
    expect(loadAll).toHaveBeenCalledTimes(2);
    expect(deps.writeStartupLog).not.toHaveBeenCalled();
  });
});
