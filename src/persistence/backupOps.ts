// The whole box in and out as one zip: the card files, the board index and the embedding cache.
// A restore judges the whole archive first, quiets every writer, keeps a copy of the current data,
// and only then replaces the folder; the reload that follows loads what is on disk.
import { mapBounded } from '../lib/bounded';
import { FILE_CALLS_IN_FLIGHT } from '../platform/fs';
import type { FileSystem } from '../platform/fileSystem';
import type { DialogFilter } from '../platform/dialog';
import { readBackupArchive } from './backupArchive';
import { today } from './fileNames';
import { base64ToBytes } from '../lib/base64';
import { CANCELLED, type SaveResult } from './saveBridge';

export const DESKTOP_ONLY = '備份 / 還原僅在桌面版可用';
export const PRE_RESTORE_FAILED = '還原前自動備份失敗,已中止還原(原資料未動)';
export const WRITE_FAILED = '還原寫入中途失敗,舊資料已備份在 vellora/backups/';
export const ALREADY_RUNNING = '另一個備份或還原還在進行,等它完成再試一次。';
/** The page reloads this long after a restore answers, so its message can show first. */
export const RELOAD_DELAY_MS = 600;

const BACKUP_FILTERS: DialogFilter[] = [{ name: '備份檔', extensions: ['zip'] }];

/** Times the steps of a restore for its log line. */
class StageClock {
  private last = performance.now();
  private readonly parts: string[] = [];

  mark(stage: string): void {
    const now = performance.now();
    this.parts.push(`${stage} ${Math.round(now - this.last)}ms`);
    this.last = now;
  }

  summary(): string {
    return this.parts.join(' ');
  }
}

export type RestoreResult = { ok: true; needReload: true } | { ok: false; reason: string };

export interface BackupDeps {
  isDesktop: () => boolean;
  fs: FileSystem;
  /** Absolute path of a path relative to the data base, such as "vellora/index.json". */
  path: (rel: string) => Promise<string>;
  flushNow: () => Promise<unknown>;
  flushIndexNow: () => Promise<void>;
  flushEmbeddingsNow: () => Promise<void>;
  stopAutosave: () => void;
  startAutosave: () => void;
  stopBackgroundEmbedding: () => void;
  backupDataNow: (label: string) => Promise<string | null>;
  setWriteBarrier: () => void;
  clearAll: (keepCards?: ReadonlySet<string>) => Promise<void>;
  writeTextFileAtomic: (path: string, text: string) => Promise<void>;
  saveSingleFile: (data: Uint8Array, name: string, filters: DialogFilter[], mime: string) => Promise<SaveResult>;
  openFileDialogRead: (title: string, filters: DialogFilter[]) => Promise<string | null>;
  reload: () => void;
}

export function createBackupOps(deps: BackupDeps) {
  const { fs, path } = deps;
  let running = false;

  /** One backup or restore at a time: a second one would read or write a folder in flux. */
  async function exclusive<T extends { ok: boolean }>(
    run: () => Promise<T>,
  ): Promise<T | { ok: false; reason: string }> {
    if (!deps.isDesktop()) return { ok: false, reason: DESKTOP_ONLY };
    if (running) return { ok: false, reason: ALREADY_RUNNING };
    running = true;
    try {
      return await run();
    } finally {
      running = false;
    }
  }

  async function flushAll(): Promise<void> {
    await deps.flushNow();
    await deps.flushIndexNow();
    await deps.flushEmbeddingsNow();
  }

  async function buildArchive(stages: StageClock): Promise<Uint8Array> {
    const { default: JSZip } = await import('jszip');
    const zip = new JSZip();
    const cards = await path('vellora/cards');
    if (await fs.exists(cards)) {
      // A folder that exists but cannot be listed must fail the backup, not yield one without cards.
      const names = (await fs.readDir(cards)).filter((e) => e.isFile && e.name.endsWith('.md')).map((e) => e.name);
      zip.folder('cards');
      const texts = await mapBounded(names, FILE_CALLS_IN_FLIGHT, async (name) =>
        fs.readTextFile(await path(`vellora/cards/${name}`)),
      );
      names.forEach((name, i) => zip.file(`cards/${name}`, texts[i]!));
    }
    stages.mark('讀檔');
    for (const name of ['index.json', 'embeddings.json']) {
      const file = await path(`vellora/${name}`);
      if (await fs.exists(file)) zip.file(name, await fs.readTextFile(file));
    }
    const bytes = await zip.generateAsync({ type: 'uint8array' });
    stages.mark('打包');
    return bytes;
  }

  async function exportBackup(): Promise<SaveResult> {
    return exclusive(async () => {
      const stages = new StageClock();
      await flushAll();
      stages.mark('存檔排程');
      const bytes = await buildArchive(stages);
      const saved = await deps.saveSingleFile(bytes, `tavik-backup-${today()}.zip`, BACKUP_FILTERS, 'application/zip');
      stages.mark('存檔');
      console.info(`[backup] 匯出 ${(bytes.length / 1024 / 1024).toFixed(1)} MiB:${stages.summary()}`);
      return saved;
    });
  }

  async function quiet(): Promise<void> {
    await deps.flushNow();
    deps.stopAutosave();
    deps.stopBackgroundEmbedding();
    try {
      await deps.flushIndexNow();
      await deps.flushEmbeddingsNow();
    } catch (error) {
      deps.startAutosave();
      throw error;
    }
  }

  async function importBackup(): Promise<RestoreResult> {
    return exclusive(async (): Promise<RestoreResult> => {
      const b64 = await deps.openFileDialogRead('選擇備份 .zip', BACKUP_FILTERS);
      if (b64 === null) return { ok: false, reason: CANCELLED };
      const stages = new StageClock();
      const verdict = await readBackupArchive(base64ToBytes(b64));
      stages.mark('解壓檢查');
      if (!verdict.ok) return verdict;
      const { contents } = verdict;

      await quiet();
      stages.mark('停寫入');
      const preRestore = await deps.backupDataNow('pre-restore');
      stages.mark('還原前備份');
      if (preRestore === null) {
        deps.startAutosave();
        return { ok: false, reason: PRE_RESTORE_FAILED };
      }

      // From here on the stores hold what the folder no longer does: nothing of theirs may be saved.
      deps.setWriteBarrier();
      const reloadSoon = () => setTimeout(deps.reload, RELOAD_DELAY_MS);
      try {
        // Cards the archive holds are written over in place rather than removed first: half the calls.
        await deps.clearAll(new Set(contents.cards.map((card) => card.name)));
        stages.mark('清空');
        await mapBounded(contents.cards, FILE_CALLS_IN_FLIGHT, async (card) =>
          deps.writeTextFileAtomic(await path(`vellora/cards/${card.name}`), card.text),
        );
        if (contents.index !== undefined) {
          await deps.writeTextFileAtomic(await path('vellora/index.json'), contents.index);
        }
        if (contents.embeddings !== undefined) {
          await deps.writeTextFileAtomic(await path('vellora/embeddings.json'), contents.embeddings);
        }
      } catch (error) {
        console.error('[backup] 還原寫檔中途失敗,以磁碟現況重啟', error);
        reloadSoon();
        return { ok: false, reason: WRITE_FAILED };
      }
      stages.mark('寫入');
      console.info(`[backup] 還原 ${contents.cards.length} 張卡:${stages.summary()}`);
      reloadSoon();
      return { ok: true, needReload: true };
    });
  }

  return { exportBackup, importBackup };
}
