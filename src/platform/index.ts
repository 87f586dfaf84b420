export { Channel, invoke, isDesktopHost } from './bridge';
export type { DirEntry, FileSystem } from './fileSystem';
export { isMac } from './os';
