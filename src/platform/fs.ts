// The host's file-system service as the page's FileSystem. Every path must be absolute and inside
// the host's scope (a folder named "vellora", or the application's own folders); the host refuses
// anything else with an Error carrying its text.
import { invoke } from './bridge';
import type { DirEntry, FileSystem } from './fileSystem';

/**
 * File calls kept under way side by side when thousands of files are read, copied or written: each
 * is one round trip through the bridge, so enough of them keep every host worker busy.
 */
export const FILE_CALLS_IN_FLIGHT = 128;

export const hostFileSystem: FileSystem = {
  exists: (path) => invoke<boolean>('fs.exists', { path }),
  mkdir: async (path) => {
    await invoke('fs.mkdir', { path, recursive: true });
  },
  readDir: async (path) => {
    const entries = await invoke<DirEntry[]>('fs.read_dir', { path });
    return entries.map(({ name, isFile, isDirectory }) => ({ name, isFile, isDirectory }));
  },
  readTextFile: (path) => invoke<string>('fs.read_text_file', { path }),
  writeTextFile: async (path, text) => {
    await invoke('fs.write_text_file', { path, data: text });
  },
  remove: async (path) => {
    await invoke('fs.remove', { path, recursive: true });
  },
  rename: async (from, to) => {
    await invoke('fs.rename', { oldPath: from, newPath: to });
  },
  copyFile: async (from, to) => {
    await invoke('fs.copy_file', { fromPath: from, toPath: to });
  },
};
