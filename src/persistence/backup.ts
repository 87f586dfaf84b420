// Backup and restore wired to the host, the data folder and the page's writers.
import { isDesktopHost } from '../platform/bridge';
import { openFileDialogRead } from '../platform/dialog';
import { hostFileSystem } from '../platform/fs';
import { stopBackgroundEmbedding } from '../search/semantic';
import { createBackupOps } from './backupOps';
import {
  backupDataNow,
  clearAll,
  flushEmbeddingsNow,
  flushIndexNow,
  flushNow,
  setWriteBarrier,
  startAutosave,
  stopAutosave,
  velloraPath,
  writeTextFileAtomic,
} from './index';
import { saveSingleFile } from './saveBridge';

export type { RestoreResult } from './backupOps';

export const { exportBackup, importBackup } = createBackupOps({
  isDesktop: isDesktopHost,
  fs: hostFileSystem,
  path: velloraPath,
  flushNow,
  flushIndexNow,
  flushEmbeddingsNow,
  stopAutosave,
  startAutosave,
  stopBackgroundEmbedding,
  backupDataNow,
  setWriteBarrier,
  clearAll,
  writeTextFileAtomic,
  saveSingleFile,
  openFileDialogRead,
  reload: () => window.location.reload(),
});
