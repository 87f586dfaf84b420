import { mapBounded } from '../lib';
import { FILE_CALLS_IN_FLIGHT, type FileSystem } from '../platform';
import { SCHEMA_VERSION } from './boardIndex';
import type { IndexFiles } from './indexFiles';
import type { Checkpoint } from './restoreSwap';
import type { Toast } from './toast';

export const MAX_BACKUPS = 5;
/** A backup folder is named with this ending until its copy is whole. */
export const PARTIAL = '.partial';
/** The file in a backup folder that tells its box from other boxes. */
export const DIGEST_FILE = 'box.sha256';
const CORRUPT_SET_ASIDE_TOAST_MS = 20_000;
const CORRUPT_KEPT_TOAST_MS = 30_000;

async function sha256(text: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

/** Local time as YYYYMMDD-HHMMSS. */
export function backupStamp(date: Date = new Date()): string {
  return (
    `${pad(date.getFullYear(), 4)}${pad(date.getMonth() + 1)}${pad(date.getDate())}-` +
    `${pad(date.getHours())}${pad(date.getMinutes())}${pad(date.getSeconds())}`
  );
}

/** The stamp, and the count that tells apart folders made within one second. */
const STAMP_AT_END = /-(\d{8}-\d{6})(?:-(\d+))?$/;

/** Oldest first by the stamp in the name; names without one count as oldest. */
function byStamp(a: string, b: string): number {
  const [, stampA = '', countA = '1'] = STAMP_AT_END.exec(a) ?? [];
  const [, stampB = '', countB = '1'] = STAMP_AT_END.exec(b) ?? [];
  if (stampA !== stampB) return stampA < stampB ? -1 : 1;
  if (countA !== countB) return Number(countA) - Number(countB);
  return a < b ? -1 : a > b ? 1 : 0;
}

export interface DataSafetyDeps {
  fs: FileSystem;
  /** Absolute path of a path relative to the base, such as "vellora/index.json". */
  path: (rel: string) => Promise<string>;
  appVersion: () => Promise<string | undefined>;
  openFolder: (path: string) => Promise<void>;
  toast: Toast;
}

export type DataSafety = ReturnType<typeof createDataSafety>;

export function createDataSafety(deps: DataSafetyDeps) {
  const { fs, path, toast } = deps;

  async function listNames(folder: string, want: 'isFile' | 'isDirectory'): Promise<string[]> {
    try {
      return (await fs.readDir(folder)).filter((entry) => entry[want]).map((entry) => entry.name);
    } catch {
      return [];
    }
  }

  function openDataFolderAction() {
    return {
      label: '打開資料夾',
      onClick: () => {
        void path('vellora')
          .then((folder) => deps.openFolder(folder))
          .catch((error: unknown) => console.error('[dataSafety] 打開資料夾失敗', error));
      },
    };
  }

  /** The digest a backup keeps of the box it holds, or null for a folder made before digests were kept. */
  async function digestOf(folder: string): Promise<string | null> {
    try {
      return await fs.readTextFile(await path(`vellora/backups/${folder}/${DIGEST_FILE}`));
    } catch {
      return null;
    }
  }

  /**
   * Keeps the newest copy of each distinct box and then the newest MAX_BACKUPS folders, never the one
   * just made; copies a stopped run left under their unfinished name go first.
   */
  async function pruneBackups(justMade: string): Promise<void> {
    const folders = await listNames(await path('vellora/backups'), 'isDirectory');
    const unfinished = folders.filter((name) => name.endsWith(PARTIAL));
    const newestFirst = folders
      .filter((name) => !name.endsWith(PARTIAL) && name !== justMade)
      .sort(byStamp)
      .reverse();
    const seen = new Set<string>([(await digestOf(justMade)) ?? '']);
    const repeats: string[] = [];
    const distinct: string[] = [];
    for (const name of newestFirst) {
      const digest = await digestOf(name);
      if (digest !== null && seen.has(digest)) repeats.push(name);
      else distinct.push(name);
      if (digest !== null) seen.add(digest);
    }
    const beyondLimit = distinct.slice(Math.max(0, MAX_BACKUPS - 1));
    for (const name of [...unfinished, ...repeats, ...beyondLimit]) {
      try {
        await fs.remove(await path(`vellora/backups/${name}`));
      } catch (error) {
        console.warn('[dataSafety] 刪舊備份失敗', name, error);
      }
    }
  }

  /** The name, or the name with a count when a folder made within the same second has it. */
  async function freeName(name: string): Promise<string> {
    for (let count = 1; ; count++) {
      const candidate = count === 1 ? name : `${name}-${count}`;
      if (!(await fs.exists(await path(`vellora/backups/${candidate}`)))) return candidate;
    }
  }

  /**
   * Copies the index and every card file into a folder of backups, named as finished only once the
   * copy is whole. Answers its name, or null when the copy failed.
   */
  async function backupData(
    label: string,
    options: { prune?: boolean; checkpoint?: Checkpoint } = {},
  ): Promise<string | null> {
    try {
      const name = await freeName(`${label}-${backupStamp()}`);
      const unfinished = `vellora/backups/${name}${PARTIAL}`;
      if (await fs.exists(await path(unfinished))) await fs.remove(await path(unfinished));
      await fs.mkdir(await path(`${unfinished}/cards`));
      const parts: string[] = [];
      // Copies keep the bytes as they are; a file that is not text makes the box count as distinct.
      const copy = async (from: string, to: string) => {
        await fs.copyFile(await path(from), await path(to));
        const text = await fs.readTextFile(await path(from)).catch(() => crypto.randomUUID());
        return `${to.slice(unfinished.length + 1)}\n${text.length}\n${text}\n`;
      };
      const index = await path('vellora/index.json');
      if (await fs.exists(index)) parts.push(await copy('vellora/index.json', `${unfinished}/index.json`));
      const cards = await path('vellora/cards');
      // A cards folder that cannot be listed fails the backup: a copy without cards is no way back.
      const files = (await fs.exists(cards)) ? (await fs.readDir(cards)).filter((entry) => entry.isFile) : [];
      const cardNames = files.filter((entry) => entry.name.endsWith('.md')).map((entry) => entry.name);
      cardNames.sort();
      parts.push(
        ...(await mapBounded(cardNames, FILE_CALLS_IN_FLIGHT, async (file, i) => {
          const part = await copy(`vellora/cards/${file}`, `${unfinished}/cards/${file}`);
          if (i === cardNames.length >> 1) await options.checkpoint?.('copy');
          return part;
        })),
      );
      await fs.writeTextFile(await path(`${unfinished}/${DIGEST_FILE}`), await sha256(parts.join('')));
      await fs.rename(await path(unfinished), await path(`vellora/backups/${name}`));
      if (options.prune !== false) await pruneBackups(name);
      return name;
    } catch (error) {
      console.error('[dataSafety] 自動備份失敗', error);
      return null;
    }
  }

  return {
    backupData,
    pruneBackups,

    /** True when the unreadable index now lies beside it under a new name. */
    async backupCorruptIndex(): Promise<boolean> {
      const target = `index.json.corrupt-${backupStamp()}`;
      try {
        await fs.rename(await path('vellora/index.json'), await path(`vellora/${target}`));
      } catch (error) {
        console.error('[dataSafety] 備份壞掉的 index.json 失敗', error);
        toast(
          '白板位置和連線的紀錄讀不出來,也沒辦法另存一份。卡片內容都還在。先別新增或移動卡片:按「打開資料夾」把整個資料夾複製到別處保存,再關掉Tavik。',
          'error',
          { action: openDataFolderAction(), durationMs: CORRUPT_KEPT_TOAST_MS },
        );
        return false;
      }
      toast(
        '白板位置和連線的紀錄讀不出來,壞掉的那份已經另存起來,沒有刪掉。卡片內容都還在;要找回位置和連線,到設定 → 資料與備份,用備份還原。',
        'error',
        { action: openDataFolderAction(), durationMs: CORRUPT_SET_ASIDE_TOAST_MS },
      );
      return true;
    },

    /** Backs up before the program works on data of another version, then stamps the index. */
    async runUpgradeCheck(files: IndexFiles): Promise<void> {
      if (files.isLocked()) return;
      const index = await files.ensureIndex();
      const current = await deps.appVersion();
      const stored = index.appVersion;
      const oldSchema = index.schemaVersion < SCHEMA_VERSION;
      const versionChanged = current !== undefined && stored !== undefined && current !== stored;
      if (oldSchema || versionChanged) {
        const folder = await backupData(`v${stored ?? 'unknown'}`);
        if (folder !== null) toast(`偵測到版本更新,已自動備份舊資料到 backups/${folder}`, 'info');
        if (oldSchema) {
          const cache = await files.embeddingCache();
          if (cache.size > 0) await files.scheduleEmbeddingsWrite();
          files.dropLegacyEmbeddings();
        }
        index.schemaVersion = SCHEMA_VERSION;
      }
      const stamp = current !== undefined && current !== stored;
      if (stamp) index.appVersion = current;
      if (stamp || oldSchema) {
        files.scheduleIndexWrite().catch((error: unknown) => {
          console.error('[dataSafety] 版本戳記寫入失敗(下次 autosave 會再寫)', error);
        });
      }
    },

    async removeLegacySnapshots(): Promise<boolean> {
      const snapshots = await path('vellora/snapshots');
      if (!(await fs.exists(snapshots))) return false;
      await fs.remove(snapshots);
      return true;
    },
  };
}
