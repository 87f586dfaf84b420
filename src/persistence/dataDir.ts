import type { DataFolderLockAnswer, FileSystem } from '../platform';
import { joinPath, trimEnd } from './paths';
import type { Toast } from './toast';
import { messageOf } from './values';

export const ROOT = 'vellora';
export const HOME_SUBDIR = 'Tavik';
export const DATA_DIR_KEY = 'vellora.dataDir';
export const POINTER_FILE = 'data-dir-pointer.txt';
export const POINTER_REL = ROOT;
export const IN_USE = (folder: string) =>
  `資料夾 ${folder} 正由另一個 Tavik 使用中(可能是另一個使用者或工作階段開的)。兩個程式同時寫同一個資料夾會互相蓋掉卡片,所以這個視窗沒有讀寫它。請先關掉另一個 Tavik,再按重試。`;

export interface ChooseResult {
  ok: boolean;
  changed: boolean;
  reason?: string;
}

type KeyValueStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface DataDirDeps {
  fs: FileSystem;
  isDesktop: () => boolean;
  homeDir: () => Promise<string>;
  appDataDir: () => Promise<string>;
  /** Local storage; may throw when the web view refuses it. */
  storage: () => KeyValueStore;
  /** The host's folder chooser: folders only, one choice. */
  pickFolder: (title: string) => Promise<unknown>;
  /** Writes everything pending: autosave, then the board index, then the embedding cache. */
  flushAll: () => Promise<void>;
  /** The host's lock of a data folder, held for the program's life. */
  lockDataFolder: (folder: string) => Promise<DataFolderLockAnswer>;
  toast: Toast;
}

function counts(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

export type DataDir = ReturnType<typeof createDataDir>;

export function createDataDir(deps: DataDirDeps) {
  const { fs } = deps;
  let resolvedBase: Promise<string> | null = null;

  function getDataDirOverride(): string | undefined {
    try {
      const value = deps.storage().getItem(DATA_DIR_KEY);
      return counts(value) ? value : undefined;
    } catch {
      return undefined;
    }
  }

  async function defaultDataBase(): Promise<string> {
    return joinPath(trimEnd(await deps.homeDir()), HOME_SUBDIR);
  }

  async function legacyDataBase(): Promise<string> {
    return trimEnd(await deps.appDataDir());
  }

  const pointerPath = (base: string) => joinPath(base, `${POINTER_REL}/${POINTER_FILE}`);

  async function readDataDirPointer(): Promise<string | undefined> {
    for (const base of [defaultDataBase, legacyDataBase]) {
      try {
        const path = pointerPath(await base());
        if (!(await fs.exists(path))) continue;
        const text = await fs.readTextFile(path);
        if (counts(text)) return text;
      } catch {
        // An unreadable pointer is skipped; the next base may still have one.
      }
    }
    return undefined;
  }

  async function writeDataDirPointer(base: string): Promise<void> {
    try {
      const defaultBase = await defaultDataBase();
      await fs.mkdir(joinPath(defaultBase, POINTER_REL));
      await fs.writeTextFile(pointerPath(defaultBase), base);
    } catch (error) {
      console.warn('[dataDirPointer] 指標檔寫入失敗(不影響切換)', error);
    }
  }

  async function clearDataDirPointer(): Promise<void> {
    for (const base of [defaultDataBase, legacyDataBase]) {
      try {
        const path = pointerPath(await base());
        if (await fs.exists(path)) await fs.remove(path);
      } catch (error) {
        console.warn('[dataDirPointer] 指標檔刪除失敗', error);
      }
    }
  }

  /** Copies card files, then the embedding cache, then the index: a copy without the index is redone next start. */
  async function migrateLegacyDataIfNeeded(): Promise<boolean> {
    let defaultBase: string;
    let legacyBase: string;
    try {
      [defaultBase, legacyBase] = await Promise.all([defaultDataBase(), legacyDataBase()]);
    } catch {
      return true;
    }
    if (defaultBase === legacyBase) return true;
    const from = (rel: string) => joinPath(legacyBase, `${ROOT}/${rel}`);
    const to = (rel: string) => joinPath(defaultBase, `${ROOT}/${rel}`);
    try {
      if (await fs.exists(to('index.json'))) return true;
      if (!(await fs.exists(from('index.json')))) return true;
      await fs.mkdir(to('cards'));
      if (await fs.exists(from('cards'))) {
        for (const name of await listCardFileNames(from('cards'))) {
          await fs.copyFile(from(`cards/${name}`), to(`cards/${name}`));
        }
      }
      for (const file of ['embeddings.json', 'index.json']) {
        if (await fs.exists(from(file))) await fs.copyFile(from(file), to(file));
      }
      console.info('[dataDir] 已把資料從 %APPDATA% 搬到', defaultBase, '(舊的保留當備份)');
      return true;
    } catch (error) {
      console.error('[dataDir] 搬遷失敗,這次仍用舊位置', error);
      return false;
    }
  }

  async function listCardFileNames(folder: string): Promise<string[]> {
    try {
      return (await fs.readDir(folder)).filter((e) => e.isFile && e.name.endsWith('.md')).map((e) => e.name);
    } catch {
      return [];
    }
  }

  /** Plain text copies; the index goes last so that a copy that stopped part-way is made again. */
  async function copyVelloraData(fromBase: string, toBase: string): Promise<void> {
    const from = (rel: string) => joinPath(fromBase, `${ROOT}/${rel}`);
    const to = (rel: string) => joinPath(toBase, `${ROOT}/${rel}`);
    await fs.mkdir(to('cards'));
    if (await fs.exists(from('cards'))) {
      for (const name of await listCardFileNames(from('cards'))) {
        await fs.writeTextFile(to(`cards/${name}`), await fs.readTextFile(from(`cards/${name}`)));
      }
    }
    for (const file of ['embeddings.json', 'index.json']) {
      if (await fs.exists(from(file))) await fs.writeTextFile(to(file), await fs.readTextFile(from(file)));
    }
  }

  /**
   * A chosen base that is gone (an unplugged drive, a renamed synced folder) is never created anew:
   * the data would silently start over in an empty folder.
   */
  const dataFolderExists = (base: string) => fs.exists(joinPath(base, ROOT));

  async function requireExistingBase(base: string): Promise<string> {
    if (!(await dataFolderExists(base))) throw new Error(`找不到選定的資料夾 ${joinPath(base, ROOT)}`);
    return base;
  }

  /**
   * Takes the folder before anything is written into it: a second program on one folder would
   * silently overwrite the first one's cards and board.
   */
  async function lock(base: string): Promise<string> {
    if (!deps.isDesktop()) return base;
    const folder = joinPath(base, ROOT);
    const answer = await deps.lockDataFolder(folder);
    if (answer.reached) throw new Error(`資料夾 ${folder} 已經在另一個 Tavik 視窗開著,已切到那個視窗。`);
    if (!answer.held) throw new Error(IN_USE(folder));
    return base;
  }

  async function resolveDataBase(): Promise<string> {
    const override = getDataDirOverride();
    if (override !== undefined) return lock(await requireExistingBase(trimEnd(override)));
    const pointer = await readDataDirPointer();
    if (pointer !== undefined) {
      const base = trimEnd(pointer);
      if (await dataFolderExists(base)) {
        await lock(base);
        try {
          deps.storage().setItem(DATA_DIR_KEY, pointer);
        } catch {
          // The pointer still holds the choice for the next start.
        }
        return base;
      }
      console.warn('[dataDir] 指標檔指向的資料夾不存在,略過', base);
      deps.toast(`指標檔指向的資料夾 ${joinPath(base, ROOT)} 不存在,已略過,這次用預設位置`, 'error');
    }
    await lock(await defaultDataBase());
    return (await migrateLegacyDataIfNeeded()) ? defaultDataBase() : lock(await legacyDataBase());
  }

  async function velloraPath(rel: string): Promise<string> {
    if (!resolvedBase) {
      resolvedBase = resolveDataBase();
      // A failed start may be retried once its cause is removed.
      resolvedBase.catch(() => (resolvedBase = null));
    }
    return joinPath(await resolvedBase, rel);
  }

  async function getEffectiveDataDir(): Promise<string> {
    return joinPath(trimEnd(getDataDirOverride() ?? (await defaultDataBase())), ROOT);
  }

  async function chooseDataFolder(): Promise<ChooseResult> {
    if (!deps.isDesktop()) return { ok: false, changed: false, reason: '此功能僅在桌面版可用' };
    const picked = await deps.pickFolder('選擇資料夾');
    if (typeof picked !== 'string' || picked === '') return { ok: false, changed: false, reason: '已取消' };
    const next = trimEnd(picked);
    const current = trimEnd(getDataDirOverride() ?? (await defaultDataBase()));
    if (next === current) return { ok: true, changed: false, reason: '已經是這個資料夾' };
    try {
      await deps.flushAll();
      if (!(await fs.exists(joinPath(next, `${ROOT}/index.json`)))) await copyVelloraData(current, next);
    } catch (error) {
      return {
        ok: false,
        changed: false,
        reason: `沒有搬過去(${messageOf(error)})。Tavik還是用原本的資料夾,卡片都在;確認新資料夾可以寫入、空間夠,再試一次`,
      };
    }
    try {
      deps.storage().setItem(DATA_DIR_KEY, next);
    } catch {
      return { ok: false, changed: false, reason: '無法寫入設定' };
    }
    await writeDataDirPointer(next);
    return { ok: true, changed: true };
  }

  function resetDataFolder(): { changed: boolean } {
    if (getDataDirOverride() === undefined) return { changed: false };
    try {
      deps.storage().removeItem(DATA_DIR_KEY);
    } catch {
      return { changed: false };
    }
    void clearDataDirPointer();
    return { changed: true };
  }

  return {
    getDataDirOverride,
    isUsingCustomDir: () => getDataDirOverride() !== undefined,
    defaultDataBase,
    legacyDataBase,
    resolveDataBase,
    readDataDirPointer,
    writeDataDirPointer,
    clearDataDirPointer,
    migrateLegacyDataIfNeeded,
    copyVelloraData,
    velloraPath,
    getEffectiveDataDir,
    chooseDataFolder,
    resetDataFolder,
  };
}
