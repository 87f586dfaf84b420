// A whole folder for import through the desktop's folder chooser. The host walks the picked folder
// once; afterwards only the files of that walk can be read, in batches, until the folder is let go.
import { base64ToBytes } from '../lib';
import { invoke } from './bridge';

/** One file of the picked folder; its relative path starts with the picked folder's name. */
export interface FolderFile {
  readonly name: string;
  readonly webkitRelativePath: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** A file or folder the host left out, why, and how many files it stands for. */
export interface SkippedEntry {
  path: string;
  reason: string;
  files: number;
}

export interface PickedFolder {
  name: string;
  files: FolderFile[];
  skipped: SkippedEntry[];
  /** Ends the host's leave to read the folder; later reads fail. */
  release(): void;
}

/** A file that could not be read; the message says why in the user's words. */
export class UnreadableFileError extends Error {}

interface Listing {
  grant: number;
  folder: string;
  files: { path: string; size: number }[];
  skipped: SkippedEntry[];
}

type Answer = { b64: string } | { reason: string };

// Small enough that one answer stays a few megabytes, large enough that 2,000 notes take a few calls.
const BATCH_BYTES = 4 << 20;
const BATCH_FILES = 500;

/** Lets the host read several files per call, each file's bytes handed out once. */
class BatchReader {
  private readonly pending = new Map<number, Promise<Answer | undefined>>();

  constructor(
    private readonly grant: number,
    private readonly sizes: readonly number[],
  ) {}

  async read(index: number): Promise<ArrayBuffer> {
    let answer: Answer | undefined;
    // The host may answer fewer files than asked (they grew since the walk); ask again from there.
    while (answer === undefined) {
      if (!this.pending.has(index)) this.fetchFrom(index);
      answer = await this.pending.get(index)!;
      this.pending.delete(index);
    }
    if ('reason' in answer) throw new UnreadableFileError(answer.reason);
    return base64ToBytes(answer.b64).buffer;
  }

  private fetchFrom(from: number): void {
    let count = 0;
    let bytes = 0;
    while (from + count < this.sizes.length && count < BATCH_FILES) {
      bytes += this.sizes[from + count]!;
      if (count > 0 && bytes > BATCH_BYTES) break;
      count++;
    }
    const batch = invoke<Answer[]>('read_import_files', { grant: this.grant, from, count }).catch(
      (error: unknown): Answer[] => {
        const reason = error instanceof Error ? error.message : String(error);
        return Array.from({ length: count }, () => ({ reason }));
      },
    );
    for (let i = 0; i < count; i++)
      this.pending.set(
        from + i,
        batch.then((answers) => answers[i]),
      );
  }
}

/** Shows the desktop's folder chooser; null when cancelled. Rejects when the folder cannot be read. */
export async function pickImportFolder(title: string, extensions: string[]): Promise<PickedFolder | null> {
  const listing = await invoke<Listing | null>('pick_import_folder', { title, extensions });
  if (!listing) return null;
  const { grant } = listing;
  const reader = new BatchReader(
    grant,
    listing.files.map((file) => file.size),
  );
  return {
    name: listing.folder,
    files: listing.files.map(({ path }, index) => ({
      name: path.slice(path.lastIndexOf('/') + 1),
      webkitRelativePath: path,
      arrayBuffer: () => reader.read(index),
    })),
    skipped: listing.skipped,
    release: () => void invoke('release_import_folder', { grant }).catch(() => {}),
  };
}
