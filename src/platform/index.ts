export { type AccentPalette, getVersion, systemAccent } from './app';
export { askCliStream, cancelAskCli, type StreamEvent } from './askCli';
export { isDesktopHost } from './bridge';
export { type DataFolderLockAnswer, lockDataFolder } from './dataFolderLock';
export {
  type DialogFilter,
  type NamedText,
  openFileDialogRead,
  pickFolder,
  pickFolderWriteTexts,
  saveFileDialog,
} from './dialog';
export type { DirEntry, FileSystem } from './fileSystem';
export { FILE_CALLS_IN_FLIGHT, hostFileSystem } from './fs';
export { type PickedFolder, pickImportFolder, UnreadableFileError } from './importFolder';
export { deleteEndpointKey, readEndpointKey, storeEndpointKey } from './keyStore';
export { drawsBackdropBlur, isMac } from './os';
export { appDataDir, homeDir } from './path';
export { openFolder, openUrl } from './shell';
export { isTestBuildOfHost } from './testBuild';
export { destroyWindow, onCloseRequested, setWindowTheme } from './window';
