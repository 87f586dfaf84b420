// The page's persistence, wired to the host: the data folder, the storage adapter in use, autosave
// and the helpers that backup restore and the settings page call.
import { appStickyToast, appToast } from '../lib';
import {
  getVersion,
  isDesktopHost,
  pickFolder,
  hostFileSystem,
  appDataDir,
  homeDir,
  lockDataFolder,
  openFolder,
} from '../platform';
import { useCardStore, useLinkStore, useSectionStore } from '../store';
import { useDiskWriteStore } from '../session';
import { createAutosave } from './autosave';
import { createBrowserAdapter } from './browserAdapter';
import { createDataDir } from './dataDir';
import { createFileStore } from './fsAdapter';
import type { StorageAdapter } from './storageAdapter';
import { createWriteBarrier } from './writeBarrier';

export { createBackupOps, type RestoreResult } from './backupOps';
export type { EmbeddingRow } from './boardIndex';
export { createBrowserAdapter } from './browserAdapter';
export {
  exportCardsAsPdf,
  exportCardsAsPng,
  exportSelectedCardsAsSeparateFiles,
  exportSingleCardAsMarkdown,
} from './cardExports';
export { buildCardFile } from './cardFile';
export type { CardVersion } from './cardVersions';
export { buildCombinedUnits, exportCombinedCards, NOTHING_SELECTED, orderCardIdsAsChapters } from './combinedExport';
export type { RestorePoint } from './restoreSwap';
export { type CountResult, reasonOf, saveSingleFile } from './saveBridge';
export type { LoadedBox, StorageAdapter } from './storageAdapter';
export type { Toast } from './toast';
export { messageOf } from './values';

const barrier = createWriteBarrier();

const dataDir = createDataDir({
  fs: hostFileSystem,
  isDesktop: isDesktopHost,
  homeDir,
  appDataDir,
  storage: () => localStorage,
  pickFolder,
  flushAll: async () => {
    await flushNow();
    await flushIndexNow();
    await flushEmbeddingsNow();
  },
  toast: appToast,
  lockDataFolder,
});

const fileStore = createFileStore({
  fs: hostFileSystem,
  path: dataDir.velloraPath,
  appVersion: () => getVersion().catch(() => undefined),
  openFolder,
  toast: appToast,
  barrier,
});

const browserAdapter = createBrowserAdapter();

/** The data folder inside the desktop host, memory in a plain browser; decided at each call. */
export async function getStorageAdapter(): Promise<StorageAdapter> {
  return isDesktopHost() ? fileStore.adapter : browserAdapter;
}

export async function loadAll() {
  return (await getStorageAdapter()).loadAll();
}

const autosave = createAutosave({
  snapshot: () => {
    const { cards, placements } = useCardStore.getState();
    return { cards, placements, links: useLinkStore.getState().links, sections: useSectionStore.getState().sections };
  },
  subscribe: (listener) => {
    const stops = [
      useCardStore.subscribe(listener),
      useLinkStore.subscribe(listener),
      useSectionStore.subscribe(listener),
    ];
    return () => stops.forEach((stop) => stop());
  },
  getAdapter: getStorageAdapter,
  toast: appToast,
  stickyToast: (message) => appStickyToast(message, 'error'),
  onWriteFailure: (failure) => useDiskWriteStore.getState().setFailure(failure),
  barrier,
});

export const startAutosave = autosave.start;
export const stopAutosave = autosave.stop;
/** Saves now; resolves true when everything reached the disk, and never rejects. */
export const flushNow = autosave.flushNow;

export const flushIndexNow = (): Promise<void> => fileStore.files.flushIndex();
export const flushEmbeddingsNow = (): Promise<void> => fileStore.files.flushEmbeddings();

/** Set by a restore before it swaps the box: no save of the page's stores reaches the disk until reload. */
export const setWriteBarrier = barrier.set;
export const liftWriteBarrier = barrier.lift;

export const restoreSwap = fileStore.swap;
export const cardVersions = fileStore.versions;
export const backupDataNow = fileStore.safety.backupData;
export const pruneBackups = fileStore.safety.pruneBackups;
export const removeLegacySnapshots = (): Promise<boolean> => fileStore.safety.removeLegacySnapshots();

export const {
  velloraPath,
  getDataDirOverride,
  isUsingCustomDir,
  defaultDataBase,
  legacyDataBase,
  resolveDataBase,
  readDataDirPointer,
  writeDataDirPointer,
  clearDataDirPointer,
  getEffectiveDataDir,
  chooseDataFolder,
  resetDataFolder,
} = dataDir;

/** A plain write of the start-up timing line into the data folder. */
export async function writeStartupLog(line: string): Promise<void> {
  await hostFileSystem.writeTextFile(await velloraPath('vellora/startup-last.log'), line);
}
