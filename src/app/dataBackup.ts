// Backup and restore wired to the host, the data folder and the page's writers, the background
// embedding queue among them; the data tab of the settings dialog calls these.
import { isDesktopHost } from '../platform/bridge';
import { openFileDialogRead } from '../platform/dialog';
import { hostFileSystem } from '../platform/fs';
import { stopBackgroundEmbedding } from '../search/semantic';
import { createBackupOps } from '../persistence/backupOps';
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
} from '../persistence';
import { saveSingleFile } from '../persistence/saveBridge';
import { flushActiveEditor } from '../store/editingStore';

export type { RestoreResult } from '../persistence/backupOps';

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
  setWriteBarrier,
  clearAll,
  writeTextFileAtomic,
  saveSingleFile,
  openFileDialogRead,
  reload: () => window.location.reload(),
});
