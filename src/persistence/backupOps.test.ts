import JSZip from 'jszip';
import { describe, expect, it, vi } from 'vitest';
import {
  ALREADY_RUNNING,
  createBackupOps,
  DESKTOP_ONLY,
  PRE_RESTORE_FAILED,
  STAGE_FAILED,
  SWAP_ROLLED_BACK,
} from './backupOps';
import { NOT_A_BACKUP, UNPACK_FAILED, UNREADABLE_ARCHIVE, UNSAFE_ARCHIVE } from './backupArchive';
import { DROPPED_AT_START, FINISHED_AT_START, type RestorePoint } from './restoreSwap';
import { joinPath } from './paths';
import { bytesToBase64 } from '../lib';
import { BASE, DATA, fileStoreFixture } from './testing/fileStoreFixture';
import { deflated, deflatedZeros, rawZip, type RawEntry } from './testing/rawZip';
import { MemoryFileSystem } from './testing/memoryFileSystem';

const INDEX = JSON.stringify({ schemaVersion: 2, placements: [{ cardId: 'a', x: 1, y: 2, width: 3, height: 4 }] });
const EMBEDDINGS = JSON.stringify({ version: 1, rows: [] });

/** A data folder with cards, index, cache and the files a backup leaves alone, and the operations over it. */
function setup(options: { desktop?: boolean; fs?: MemoryFileSystem } = {}) {
  const fx = fileStoreFixture({ fs: options.fs });
  const { fs } = fx;
  if (!options.fs) {
    fs.put(`${DATA}/cards/a.md`, '---\nid: a\n---\n\n# 甲\n');
    fs.put(`${DATA}/cards/b.md`, '---\nid: b\n---\n\n乙 [[a]]\n');
    fs.put(`${DATA}/cards/notes.txt`, 'not a card');
    fs.put(`${DATA}/index.json`, INDEX);
    fs.put(`${DATA}/embeddings.json`, EMBEDDINGS);
    fs.put(`${DATA}/.versions/a/1.md`, 'old');
    fs.put(`${DATA}/startup-last.log`, 'log');
  }
  let autosaveRunning = true;
  const saved: Array<{ bytes: Uint8Array; name: string }> = [];
  let chosen: string | null = null;
  const deps = {
    isDesktop: () => options.desktop ?? true,
    fs,
    path: async (rel: string) => joinPath(BASE, rel),
    flushNow: vi.fn(async () => true),
    flushIndexNow: () => fx.files.flushIndex(),
    flushEmbeddingsNow: () => fx.files.flushEmbeddings(),
    stopAutosave: vi.fn(() => void (autosaveRunning = false)),
    startAutosave: vi.fn(() => void (autosaveRunning = true)),
    stopBackgroundEmbedding: vi.fn(),
    backupDataNow: fx.safety.backupData,
    pruneBackups: fx.safety.pruneBackups,
    setWriteBarrier: fx.barrier.set,
    liftWriteBarrier: fx.barrier.lift,
    swap: fx.swap,
    checkpoint: vi.fn(async (_point: RestorePoint) => {}),
    saveSingleFile: vi.fn(async (bytes: Uint8Array, name: string) => {
      saved.push({ bytes, name });
      return { ok: true as const };
    }),
    openFileDialogRead: vi.fn(async () => chosen),
    reload: vi.fn(),
  };
  const ops = createBackupOps(deps);
  const snapshot = () => ({ files: new Map(fs.files), dirs: new Set(fs.dirs) });
  return {
    ...fx,
    ops,
    deps,
    saved,
    snapshot,
    choose: (bytes: Uint8Array | null) => void (chosen = bytes && bytesToBase64(bytes)),
    autosaveRunning: () => autosaveRunning,
  };
}

async function exportedZip(box: ReturnType<typeof setup>): Promise<Uint8Array> {
  expect(await box.ops.exportBackup()).toEqual({ ok: true });
  return box.saved.at(-1)!.bytes;
}

describe('exportBackup', () => {
  it('packs the card files, index and cache as they lie on disk, in that order, and nothing else', async () => {
    const box = setup();
    const bytes = await exportedZip(box);
    expect(box.saved[0]!.name).toMatch(/^tavik-backup-\d{4}-\d{2}-\d{2}\.zip$/);
    const zip = await JSZip.loadAsync(bytes);
    expect(Object.keys(zip.files)).toEqual(['cards/', 'cards/a.md', 'cards/b.md', 'index.json', 'embeddings.json']);
    expect(await zip.file('cards/b.md')!.async('string')).toBe('---\nid: b\n---\n\n乙 [[a]]\n');
    expect(box.deps.flushNow).toHaveBeenCalled();
  });

  it('leaves out a missing cards folder and cache, but fails when cards exists and cannot be listed', async () => {
    const box = setup();
    await box.fs.remove(`${DATA}/cards`);
    await box.fs.remove(`${DATA}/embeddings.json`);
    expect(Object.keys((await JSZip.loadAsync(await exportedZip(box))).files)).toEqual(['index.json']);

    const unlistable = setup();
    unlistable.fs.failOn('readDir', `${DATA}/cards`, { message: 'permission denied' });
    await expect(unlistable.ops.exportBackup()).rejects.toThrow('permission denied');
    expect(unlistable.saved).toEqual([]);
  });
});

describe('importBackup', () => {
  it('restores cards, index and cache byte for byte, keeps a pre-restore copy and leaves other files alone', async () => {
    const source = setup();
    const bytes = await exportedZip(source);

    const box = setup();
    box.fs.put(`${DATA}/cards/a.md`, 'changed');
    box.fs.put(`${DATA}/cards/c.md`, 'added after the backup');
    box.fs.put(`${DATA}/cards/B.md`, 'differs from a restored name in case only');
    box.fs.put(`${DATA}/index.json`, '{"schemaVersion":2}');
    box.choose(bytes);
    expect(await box.ops.importBackup()).toEqual({ ok: true, needReload: true });

    for (const name of ['cards/a.md', 'cards/b.md', 'index.json', 'embeddings.json']) {
      expect(box.fs.read(`${DATA}/${name}`)).toBe(source.fs.read(`${DATA}/${name}`));
    }
    expect(box.fs.list(`${DATA}/cards`)).toEqual(['a.md', 'b.md', 'notes.txt']);
    expect(box.fs.read(`${DATA}/.versions/a/1.md`)).toBe('old');
    expect(box.fs.read(`${DATA}/startup-last.log`)).toBe('log');
    const [preRestore, ...others] = (await box.fs.readDir(`${DATA}/backups`)).map((e) => e.name);
    expect(others).toEqual([]);
    expect(preRestore).toMatch(/^pre-restore-\d{8}-\d{6}$/);
    expect(box.fs.read(`${DATA}/backups/${preRestore}/cards/c.md`)).toBe('added after the backup');
    expect([...box.fs.dirs].filter((dir) => dir.includes('.restore'))).toEqual([]);
    expect(box.barrier.isSet()).toBe(true);
    expect(box.deps.stopBackgroundEmbedding).toHaveBeenCalled();
    expect(box.deps.reload).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(box.deps.reload).toHaveBeenCalledOnce(), { timeout: 10_000 });
  });

  it('restores an archive of card entries only, ignoring entries in sub-folders or with backslashes', async () => {
    const box = setup();
    box.choose(
      rawZip([
        { name: 'cards/sub/x.md', data: 'x' },
        { name: 'cards\\y.md', data: 'y' },
        { name: 'cards/z.md', data: 'z' },
      ]),
    );
    expect(await box.ops.importBackup()).toEqual({ ok: true, needReload: true });
    expect(box.fs.list(`${DATA}/cards`)).toEqual(['notes.txt', 'z.md']);
    expect(JSON.parse(box.fs.read(`${DATA}/index.json`)!).placements).toEqual([]);
  });

  const card = (name: string, data = '# x'): RawEntry => ({ name: `cards/${name}`, data });
  const zeros100k = deflated(new Uint8Array(100 * 1024));
  const bad = (why: string) => UNSAFE_ARCHIVE + why;

  it.each<[string, () => Uint8Array, string]>([
    ['zip slip out of the folder', () => rawZip([card('../../x.md')]), bad('「cards/../../x.md」含有「..」')],
    [
      'zip slip onto the index',
      () => rawZip([card('a.md'), { name: 'cards/../index.json', data: '{}' }]),
      bad('「cards/../index.json」含有「..」'),
    ],
    [
      'an absolute path',
      () => rawZip([card('a.md'), { name: '/etc/x.md', data: 'x' }]),
      bad('「/etc/x.md」是絕對路徑'),
    ],
    ['a drive path', () => rawZip([card('a.md'), { name: 'C:/x.md', data: 'x' }]), bad('「C:/x.md」是絕對路徑')],
    [
      'a symlink',
      () => rawZip([{ ...card('a.md', '/etc/passwd'), unixMode: 0o120777 }]),
      bad('「cards/a.md」是符號連結'),
    ],
    [
      'a name that is not UTF-8',
      () =>
        rawZip([{ name: new Uint8Array([...Buffer.from('cards/'), 0xff, 0xfe, ...Buffer.from('.md')]), data: 'x' }]),
      bad('有項目的名稱不是 UTF-8(「cards/\\xFF\\xFE.md」),可能是用舊的編碼(例如 Big5)壓縮的。請用 UTF-8 檔名重新壓縮'),
    ],
    [
      'names differing only in case',
      () => rawZip([card('A.md'), card('a.md')]),
      bad('卡片檔名「A.md」和「a.md」只差大小寫'),
    ],
    ['the same name twice', () => rawZip([card('a.md'), card('a.md', 'other')]), bad('「cards/a.md」出現了不只一次')],
    [
      'a path onto the index beside the index',
      () =>
        rawZip([
          { name: 'index.json', data: '{}' },
          { name: 'cards/../index.json', data: '{}' },
        ]),
      bad('「cards/../index.json」含有「..」'),
    ],
    [
      'a card name of 300 ASCII letters',
      () => rawZip([card(`${'a'.repeat(297)}.md`)]),
      bad(
        `卡片檔名「${'a'.repeat(24)}…${'a'.repeat(9)}.md」太長(300 位元組):一個檔名最多 255 位元組,存檔時還要加上「.tmp」`,
      ),
    ],
    [
      'a card name of 100 Chinese characters',
      () => rawZip([card(`${'字'.repeat(100)}.md`)]),
      bad(
        `卡片檔名「${'字'.repeat(24)}…${'字'.repeat(9)}.md」太長(303 位元組):一個檔名最多 255 位元組,存檔時還要加上「.tmp」`,
      ),
    ],
    [
      'a card over 8 MiB',
      () =>
        rawZip([
          {
            name: 'cards/big.md',
            deflated: deflated(new Uint8Array(9 * 1024 * 1024).fill(0x61)),
            declaredSize: 9 * 1024 * 1024,
          },
        ]),
      `${UNPACK_FAILED}「cards/big.md」解開後超過 8 MiB`,
    ],
    ['a reserved device name', () => rawZip([card('CON.md')]), bad('卡片檔名「CON.md」在 Windows 上不能用')],
    ['a name Windows refuses', () => rawZip([card('a?.md')]), bad('卡片檔名「a?.md」在 Windows 上不能用')],
    [
      '50,001 entries',
      () => rawZip(Array.from({ length: 50_001 }, (_, i) => card(`${i}.md`, ''))),
      bad('項目超過 50,000 個'),
    ],
    [
      '10,000 entries of 100 KB zeros',
      () =>
        rawZip(
          Array.from({ length: 10_000 }, (_, i) => ({
            name: `cards/${i}.md`,
            deflated: zeros100k,
            declaredSize: 100 * 1024,
          })),
        ),
      `${UNPACK_FAILED}解開後總共超過 256 MiB`,
    ],
    [
      'one entry claiming 1 KB that inflates to 1 GiB',
      () => rawZip([{ name: 'index.json', deflated: deflatedZeros(1024), declaredSize: 1024 }]),
      `${UNPACK_FAILED}「index.json」解開後超過 64 MiB`,
    ],
    [
      'a card that is not UTF-8',
      () => rawZip([{ name: 'cards/a.md', data: new Uint8Array([0x23, 0xff]) }]),
      `${UNPACK_FAILED}「cards/a.md」的內容不是有效的 UTF-8`,
    ],
    [
      'an entry whose size lies',
      () => rawZip([{ name: 'index.json', deflated: deflated(new Uint8Array(10)), declaredSize: 3 }]),
      `${UNPACK_FAILED}「index.json」解不開:壓縮資料損壞或大小不符`,
    ],
    ['no card and no index', () => rawZip([{ name: 'vellora/index.json', data: '{}' }]), NOT_A_BACKUP],
  ])(
    'refuses %s, with autosave running and the folder unchanged',
    async (_name, archive, reason) => {
      const box = setup();
      const before = box.snapshot();
      box.choose(archive());
      expect(await box.ops.importBackup()).toEqual({ ok: false, reason });
      expect(box.autosaveRunning()).toBe(true);
      expect(box.deps.stopAutosave).not.toHaveBeenCalled();
      expect(box.snapshot()).toEqual(before);
    },
    60_000,
  ); // inflating a quarter GiB is work for the processor, which other suites share

  it('raises a sentence for bytes that are no zip, and changes nothing', async () => {
    const box = setup();
    const before = box.snapshot();
    box.choose(new TextEncoder().encode('just text, no archive'));
    await expect(box.ops.importBackup()).rejects.toThrow(UNREADABLE_ARCHIVE);
    expect(box.snapshot()).toEqual(before);
  });

  it('answers without touching anything outside the desktop, when cancelled, and while another one runs', async () => {
    expect(await setup({ desktop: false }).ops.importBackup()).toEqual({ ok: false, reason: DESKTOP_ONLY });
    expect(await setup({ desktop: false }).ops.exportBackup()).toEqual({ ok: false, reason: DESKTOP_ONLY });

    const box = setup();
    box.choose(null);
    expect(await box.ops.importBackup()).toEqual({ ok: false, reason: '已取消' });

    box.choose(await exportedZip(setup()));
    const first = box.ops.importBackup();
    expect(await box.ops.exportBackup()).toEqual({ ok: false, reason: ALREADY_RUNNING });
    expect(await first).toEqual({ ok: true, needReload: true });
  });

  it('stops before replacing anything when a pending write or the pre-restore backup fails', async () => {
    const archive = await exportedZip(setup());

    const flushFails = setup();
    flushFails.deps.flushIndexNow = vi.fn(async () => {
      throw new Error('disk full');
    });
    const retry = createBackupOps(flushFails.deps);
    flushFails.choose(archive);
    const before = flushFails.snapshot();
    await expect(retry.importBackup()).rejects.toThrow('disk full');
    expect(flushFails.autosaveRunning()).toBe(true);
    expect(flushFails.snapshot()).toEqual(before);

    // The pre-restore copy would lack every card: no copy at all is the honest answer.
    const unlistable = setup();
    unlistable.fs.failOn('readDir', `${DATA}/cards`, { message: 'permission denied' });
    unlistable.choose(archive);
    expect(await unlistable.ops.importBackup()).toEqual({ ok: false, reason: PRE_RESTORE_FAILED });
    expect(unlistable.autosaveRunning()).toBe(true);
    expect(unlistable.barrier.isSet()).toBe(false);
    expect(unlistable.fs.read(`${DATA}/cards/a.md`)).toBe('---\nid: a\n---\n\n# 甲\n');
  });

  it('leaves the box as it was when writing the new one or swapping it in fails, with the reason on screen', async () => {
    const archive = await exportedZip(setup());
    const cases: Array<[(fs: MemoryFileSystem) => void, (why: string) => string]> = [
      [
        (fs) => fs.failOn('writeTextFile', (path) => path.endsWith('/new/cards/b.md'), { message: 'disk full' }),
        STAGE_FAILED,
      ],
      [
        (fs) =>
          fs.failOn('rename', (path) => path.endsWith('/vellora/index.json'), { message: 'device gone', times: 1 }),
        SWAP_ROLLED_BACK,
      ],
    ];
    for (const [fail, reason] of cases) {
      const box = setup();
      box.fs.put(`${DATA}/cards/c.md`, 'only here');
      const cardsBefore = new Map([...box.fs.files].filter(([path]) => !path.includes('/backups/')));
      fail(box.fs);
      box.choose(archive);
      const failure = reason(fail === cases[0]![0] ? 'disk full' : 'device gone');
      expect(await box.ops.importBackup()).toEqual({ ok: false, reason: failure });
      expect(new Map([...box.fs.files].filter(([path]) => !path.includes('/backups/')))).toEqual(cardsBefore);
      expect(box.autosaveRunning()).toBe(true);
      expect(box.barrier.isSet()).toBe(false);
      await new Promise((r) => setTimeout(r, 700));
      expect(box.deps.reload).not.toHaveBeenCalled();
    }
  });

  it.each<[RestorePoint, 'old' | 'new', string | null]>([
    ['copy', 'old', null],
    ['stage', 'old', DROPPED_AT_START],
    ['commit', 'new', 'finished'],
    ['swap-cards', 'new', 'finished'],
    ['swap-files', 'new', 'finished'],
    ['finish', 'new', 'finished'],
  ])(
    'a restore killed at %s leaves the %s box whole for the next start, which says so',
    async (point, expected, said) => {
      const source = setup();
      source.fs.put(`${DATA}/cards/new.md`, '# 新的');
      const archive = await exportedZip(source);
      const box = setup();
      box.fs.put(`${DATA}/cards/old.md`, '# 舊的');
      const old = await box.adapter.loadAll();
      box.deps.checkpoint = vi.fn((at: RestorePoint) =>
        at === point ? new Promise<void>(() => {}) : Promise.resolve(),
      );
      const killed = createBackupOps(box.deps);
      box.choose(archive);
      void killed.importBackup();
      await vi.waitFor(() => expect(box.deps.checkpoint).toHaveBeenCalledWith(point));

      const next = setup({ fs: box.fs.copy() });
      const loaded = await next.adapter.loadAll();
      const ids = (cards: readonly { id: string }[]) => cards.map((c) => c.id).sort();
      if (expected === 'old') {
        expect(ids(loaded.cards)).toEqual(ids(old.cards));
        expect(loaded.placements).toEqual(old.placements);
      } else {
        expect(ids(loaded.cards)).toEqual(['a', 'b', 'new']);
        expect(next.fs.read(`${DATA}/index.json`)).toBe(source.fs.read(`${DATA}/index.json`));
        expect(next.fs.read(`${DATA}/embeddings.json`)).toBe(source.fs.read(`${DATA}/embeddings.json`));
      }
      expect(next.fs.list(`${DATA}/cards`)).toContain('notes.txt');
      expect([...next.fs.dirs].filter((dir) => dir.includes('.restore'))).toEqual([]);
      const [preRestore] = (await next.fs.readDir(`${DATA}/backups`)).map((e) => e.name);
      const message = said === 'finished' ? FINISHED_AT_START(preRestore!) : said;
      if (message) expect(next.toast).toHaveBeenCalledWith(message, 'info', expect.anything());
      else expect(next.toast).not.toHaveBeenCalled();
      // A copy cut short never carries a finished copy's name.
      if (point === 'copy') expect(preRestore).toMatch(/^pre-restore-\d{8}-\d{6}\.partial$/);
      else expect(next.fs.read(`${DATA}/backups/${preRestore}/cards/old.md`)).toBe('# 舊的');
    },
  );

  it('keeps every pre-restore copy through ten failed restores, and the newest of each box after a success', async () => {
    const box = setup();
    box.fs.put(`${DATA}/backups/v1-20240101-000000/cards/a.md`, 'an older box');
    const archive = await exportedZip(setup());
    box.fs.failOn('writeTextFile', (path) => path.includes('/.restore/new/'), { message: 'disk full' });
    for (let i = 0; i < 10; i++) {
      box.choose(archive);
      expect(await box.ops.importBackup()).toEqual({ ok: false, reason: STAGE_FAILED('disk full') });
    }
    const copies = (await box.fs.readDir(`${DATA}/backups`))
      .map((e) => e.name)
      .filter((n) => n.startsWith('pre-restore'));
    expect(copies).toHaveLength(10);
    for (const copy of copies)
      expect(box.fs.read(`${DATA}/backups/${copy}/cards/a.md`)).toBe('---\nid: a\n---\n\n# 甲\n');

    box.fs.clearFailures();
    box.choose(archive);
    expect(await box.ops.importBackup()).toEqual({ ok: true, needReload: true });
    const left = (await box.fs.readDir(`${DATA}/backups`)).map((e) => e.name);
    // Eleven copies of one box and an older one: the newest copy of each stays, the one the success made.
    expect(left).toHaveLength(2);
    expect(left).toContain('v1-20240101-000000');
    expect(copies).not.toContain(left.find((name) => name.startsWith('pre-restore-')));
  });
});
