// Backup and restore wired to the host, the data folder and the page's writers, the background
// embedding queue among them; the data tab of the settings dialog calls these.
import { isDesktopHost } from '../platform/bridge';
import { openFileDialogRead } from '../platform/dialog';
import { hostFileSystem } from '../platform/fs';
import { isTestBuildOfHost } from '../platform/testBuild';
import { stopBackgroundEmbedding } from '../search/semantic';
import { createBackupOps } from '../persistence/backupOps';
import {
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
} from '../persistence';
import type { RestorePoint } from '../persistence/restoreSwap';
import { saveSingleFile } from '../persistence/saveBridge';
import { flushActiveEditor } from '../session/editingStore';

export type { RestoreResult } from '../persistence/backupOps';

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
