// What this program last read from or wrote to each of its files, kept as a short fingerprint, so that a
// write can first tell whether another program (a sync tool, an editor) changed the file in between.
import type { FileSystem } from '../platform';

/** The text's length and a 53-bit hash of its UTF-16 code units: a change goes unnoticed about once in 2^53. */
export function fingerprintOf(text: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return `${text.length}:${(4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36)}`;
}

/** What the file on disk is, measured against what was noted for it. */
export type FileCheck = 'as-noted' | 'missing' | 'changed';

export type FileFingerprints = ReturnType<typeof createFileFingerprints>;

export function createFileFingerprints(fs: FileSystem) {
  const noted = new Map<string, string>();

  return {
    /** The text just read from or written to the file at this path. */
    note(path: string, text: string): void {
      noted.set(path, fingerprintOf(text));
    },
    forget(path: string): void {
      noted.delete(path);
    },
    /**
     * A file that exists but was never noted, or cannot be read as text, counts as changed: its text is
     * one this program never saw. Only a missing file has nothing to lose.
     */
    async check(path: string): Promise<FileCheck> {
      let text: string;
      try {
        text = await fs.readTextFile(path);
      } catch (error) {
        if (!(await fs.exists(path))) return 'missing';
        console.warn('[fileFingerprints] 讀不出來,當作外部改過', path, error);
        return 'changed';
      }
      return noted.get(path) === fingerprintOf(text) ? 'as-noted' : 'changed';
    },
  };
}
