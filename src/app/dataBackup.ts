// Backup and restore wired to the host, the data folder and the page's writers, the background
// embedding queue among them; the data tab of the settings dialog calls these.
import { isDesktopHost, openFileDialogRead, hostFileSystem, isTestBuildOfHost } from '../platform';
import { stopBackgroundEmbedding } from '../search';
import {
  createBackupOps,
  backupDataNow,
  flushEmbeddingsNow,
  flushIndexNow,
  flushNow,
  liftWriteBarrier,
  pruneBackups,
  restoreSwap,
  setWriteBarrier,
  startAutosave,
  stopAutosave,
  velloraPath,
  type RestorePoint,
  saveSingleFile,
} from '../persistence';
import { flushActiveEditor } from '../session';

export type { RestoreResult } from '../persistence';

let stopAt: RestorePoint | null = null;

/** Test build only: the next restore stops for good at this point, so a test can kill the program there. */
export function stopRestoreAt(point: RestorePoint | null): void {
  stopAt = point;
}

async function checkpoint(point: RestorePoint): Promise<void> {
  if (point !== stopAt || !isTestBuildOfHost()) return;
  console.info(`[restore] stopped at ${point}`);
  await new Promise(() => {});
}

export const { exportBackup, importBackup } = createBackupOps({
  isDesktop: isDesktopHost,
  fs: hostFileSystem,
  path: velloraPath,
  // The open editor's text since its last checkpoint belongs in the backup too.
  flushNow: () => {
    flushActiveEditor();
    return flushNow();
  },
  flushIndexNow,
  flushEmbeddingsNow,
  stopAutosave,
  startAutosave,
  stopBackgroundEmbedding,
  backupDataNow,
  pruneBackups,
  setWriteBarrier,
  liftWriteBarrier,
  swap: restoreSwap,
  checkpoint,
  saveSingleFile,
  openFileDialogRead,
  reload: () => window.location.reload(),
});
