import { mapBounded } from '../lib/bounded';
import { FILE_CALLS_IN_FLIGHT } from '../platform/fs';
import type { FileSystem } from '../platform/fileSystem';
import { SCHEMA_VERSION } from './boardIndex';
import type { IndexFiles } from './indexFiles';
import type { Toast } from './toast';

export const MAX_BACKUPS = 5;
const CORRUPT_SET_ASIDE_TOAST_MS = 20_000;
const CORRUPT_KEPT_TOAST_MS = 30_000;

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

const STAMP_AT_END = /-(\d{8}-\d{6})$/;

/** Oldest first by the stamp in the name; names without one count as oldest. */
function byStamp(a: string, b: string): number {
  const stampA = STAMP_AT_END.exec(a)?.[1] ?? '';
  const stampB = STAMP_AT_END.exec(b)?.[1] ?? '';
  if (stampA !== stampB) return stampA < stampB ? -1 : 1;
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

  async function pruneBackups(backups: string, justMade: string): Promise<void> {
    const folders = await listNames(backups, 'isDirectory');
    if (folders.length <= MAX_BACKUPS) return;
    const older = folders.filter((name) => name !== justMade).sort(byStamp);
    for (const name of older.slice(0, folders.length - MAX_BACKUPS)) {
      try {
        await fs.remove(await path(`vellora/backups/${name}`));
      } catch (error) {
        console.warn('[dataSafety] 刪舊備份失敗', name, error);
      }
    }
  }

  async function backupData(label: string): Promise<string | null> {
    const name = `${label}-${backupStamp()}`;
    try {
      const backups = await path('vellora/backups');
      const targetCards = await path(`vellora/backups/${name}/cards`);
      await fs.mkdir(targetCards);
      const index = await path('vellora/index.json');
      if (await fs.exists(index)) await fs.copyFile(index, await path(`vellora/backups/${name}/index.json`));
      const cards = await path('vellora/cards');
      // A cards folder that cannot be listed fails the backup: a copy without cards is no way back.
      const files = (await fs.exists(cards)) ? (await fs.readDir(cards)).filter((entry) => entry.isFile) : [];
      const cardFiles = files.filter((entry) => entry.name.endsWith('.md'));
      await mapBounded(cardFiles, FILE_CALLS_IN_FLIGHT, async ({ name: file }) =>
        fs.copyFile(await path(`vellora/cards/${file}`), await path(`vellora/backups/${name}/cards/${file}`)),
      );
      await pruneBackups(backups, name);
      return name;
    } catch (error) {
      console.error('[dataSafety] 自動備份失敗', error);
      return null;
    }
  }

  return {
    backupData,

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
          console.error('[fsAdapter] 版本戳記寫入失敗(下次 autosave 會再寫)', error);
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
