import { vi } from 'vitest';
import type { Card } from '../../store';
import { createFileStore } from '../fsAdapter';
import { joinPath } from '../paths';
import { createWriteBarrier } from '../writeBarrier';
import { MemoryFileSystem } from './memoryFileSystem';

export const BASE = '/home/u/Tavik';
export const DATA = `${BASE}/vellora`;

export function testCard(id: string, md = `# ${id}`, at = 1_000): Card {
  return { id, md, metadata: {}, createdAt: at, updatedAt: at };
}

/** A file store over an in-memory data folder, with its toasts and host answers recorded. */
export function fileStoreFixture(options: { fs?: MemoryFileSystem; appVersion?: string } = {}) {
  const fs = options.fs ?? new MemoryFileSystem();
  const toast = vi.fn();
  const openFolder = vi.fn(async () => {});
  const barrier = createWriteBarrier();
  const store = createFileStore({
    fs,
    path: async (rel) => joinPath(BASE, rel),
    appVersion: async () => options.appVersion,
    openFolder,
    toast,
    barrier,
  });
  return { fs, toast, openFolder, barrier, ...store };
}
