import type { FileSystem } from '../platform/fileSystem';

/** A synchronising or scanning program may hold the target for a moment; 500 ms of waits in all. */
const RENAME_RETRY_DELAYS_MS = [50, 150, 300];

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Writes beside the target, then renames over it, so the target is always either the old file or
 * the whole new one. A leftover ".tmp" is overwritten by the next write and never read as data.
 */
export async function atomicWrite(fs: FileSystem, path: string, text: string): Promise<void> {
  const temporary = `${path}.tmp`;
  await fs.writeTextFile(temporary, text);
  let lastError: unknown;
  for (const delay of [0, ...RENAME_RETRY_DELAYS_MS]) {
    if (delay > 0) await sleep(delay);
    try {
      await fs.rename(temporary, path);
      return;
    } catch (error) {
      lastError = error;
    }
  }
  throw lastError;
}
