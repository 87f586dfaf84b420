export { Channel, invoke, isDesktopHost } from './bridge';
export type { DirEntry, FileSystem } from './fileSystem';
export { drawsBackdropBlur, isMac } from './os';
