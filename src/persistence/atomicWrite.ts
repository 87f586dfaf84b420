import type { FileSystem } from '../platform';

/** A synchronising or scanning program may hold the target for a moment; 500 ms of waits in all. */
const RENAME_RETRY_DELAYS_MS = [50, 150, 300];

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Writes beside the target, then renames over it, so the target is always either the old file or
 * the whole new one. The host returns from the write once the text is on the device and from the
 * rename once the folder is, so this holds through a power cut as well as a crash. A leftover ".tmp"
 * is overwritten by the next write and never read as data.
 */
export async function atomicWrite(fs: FileSystem, path: string, text: string): Promise<void> {
  const temporary = `${path}.tmp`;
  await fs.writeTextFile(temporary, text);
  // The first failure says why: when the folder could not be flushed after the rename, the retries
  // only find the temporary file gone.
  let firstError: unknown;
  for (const delay of [0, ...RENAME_RETRY_DELAYS_MS]) {
    if (delay > 0) await sleep(delay);
    try {
      await fs.rename(temporary, path);
      return;
    } catch (error) {
      firstError ??= error;
    }
  }
  throw firstError;
}
