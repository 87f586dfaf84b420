// The whole box in and out as one zip: the card files, the board index and the embedding cache.
// A restore judges the whole archive first, quiets every writer, keeps a whole copy of the current
// data, writes the new box beside the old one and swaps them in one step that finishes or is taken
// back; the reload that follows loads what is on disk.
import { mapBounded, base64ToBytes } from '../lib';
import { FILE_CALLS_IN_FLIGHT, type FileSystem, type DialogFilter } from '../platform';
import { MAX_ARCHIVE_BYTES, readBackupArchive } from './backupArchive';
import type { Checkpoint, RestoreSwap } from './restoreSwap';
import { today } from './fileNames';
import { CANCELLED, type SaveResult } from './saveBridge';
import { messageOf } from './values';

export const DESKTOP_ONLY = '備份 / 還原僅在桌面版可用';
export const PRE_RESTORE_FAILED = '還原前自動備份失敗,已中止還原(原資料未動)';
export const ALREADY_RUNNING = '另一個備份或還原還在進行,等它完成再試一次。';
export const STAGE_FAILED = (why: string) => `還原沒有做:寫入新資料時失敗(${why}),目前的卡片沒有被動到。`;
export const SWAP_ROLLED_BACK = (why: string) => `還原沒有做:換上新資料時失敗(${why}),已退回原本的內容,卡片沒有變動。`;
export const SWAP_STUCK = (why: string, preRestore: string) =>
  `還原在換檔時失敗,也沒能退回(${why})。先別編輯,關掉Tavik再開一次,啟動時會收尾;還原前的資料在 vellora/backups/${preRestore}。`;
/** The page reloads this long after a restore answers, so its message can show first. */
export const RELOAD_DELAY_MS = 600;
/** The open dialog refuses a larger file before reading it. */
export const MAX_BACKUP_FILE_BYTES = MAX_ARCHIVE_BYTES;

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
  backupDataNow: (label: string, options: { prune: false; checkpoint: Checkpoint }) => Promise<string | null>;
  pruneBackups: (justMade: string) => Promise<void>;
  setWriteBarrier: () => void;
  liftWriteBarrier: () => void;
  swap: RestoreSwap;
  /** Where the test build can stop a restore; resolves at once otherwise. */
  checkpoint: Checkpoint;
  saveSingleFile: (data: Uint8Array, name: string, filters: DialogFilter[], mime: string) => Promise<SaveResult>;
  openFileDialogRead: (title: string, filters: DialogFilter[], maxBytes: number) => Promise<string | null>;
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
      const b64 = await deps.openFileDialogRead('選擇備份 .zip', BACKUP_FILTERS, MAX_BACKUP_FILE_BYTES);
      if (b64 === null) return { ok: false, reason: CANCELLED };
      const stages = new StageClock();
      const verdict = await readBackupArchive(base64ToBytes(b64));
      stages.mark('解壓檢查');
      if (!verdict.ok) return verdict;
      const { contents } = verdict;

      await quiet();
      stages.mark('停寫入');
      // Not pruned here: a restore that fails must not cost an older copy.
      const preRestore = await deps.backupDataNow('pre-restore', { prune: false, checkpoint: deps.checkpoint });
      stages.mark('還原前備份');
      if (preRestore === null) {
        deps.startAutosave();
        return { ok: false, reason: PRE_RESTORE_FAILED };
      }

      let journal;
      try {
        await deps.swap.stage(contents, deps.checkpoint);
        journal = await deps.swap.commit(preRestore);
      } catch (error) {
        console.error('[backup] 還原暫存失敗', error);
        await deps.swap.discard();
        deps.startAutosave();
        return { ok: false, reason: STAGE_FAILED(messageOf(error)) };
      }
      stages.mark('寫入暫存');
      await deps.checkpoint('commit');

      // From here on the stores may hold what the folder no longer does: nothing of theirs may be saved.
      deps.setWriteBarrier();
      try {
        await deps.swap.forward(deps.checkpoint);
      } catch (error) {
        console.error('[backup] 還原換檔失敗,退回原本的內容', error);
        try {
          await deps.swap.back(journal);
        } catch (stuck) {
          console.error('[backup] 退回失敗', stuck);
          return { ok: false, reason: SWAP_STUCK(messageOf(error), preRestore) };
        }
        deps.liftWriteBarrier();
        deps.startAutosave();
        return { ok: false, reason: SWAP_ROLLED_BACK(messageOf(error)) };
      }
      stages.mark('換檔');
      await deps.pruneBackups(preRestore);
      console.info(`[backup] 還原 ${contents.cards.length} 張卡:${stages.summary()}`);
      setTimeout(deps.reload, RELOAD_DELAY_MS);
      return { ok: true, needReload: true };
    });
  }

  return { exportBackup, importBackup };
}
