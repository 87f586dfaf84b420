import type { FileSystem } from '../platform';
import type { Link, Placement, Section } from '../store';
import { atomicWrite } from './atomicWrite';
import { emptyIndex, parseEmbeddingsFile, parseIndex, type BoardIndex, type StoredEmbeddingRow } from './boardIndex';
import { mergeRows } from './rows';
import type { FileFingerprints } from './fileFingerprints';
import { createScheduledWriter } from './scheduledWriter';
import type { WriteBarrier } from './writeBarrier';

export const INDEX_WRITE_DELAY_MS = 50;
export const EMBEDDING_WRITE_DELAY_MS = 300;

export const INDEX_LOCKED_MESSAGE = 'index.json 讀不出來也沒能另存一份,這次執行不會覆寫它';

export interface IndexRead {
  index: BoardIndex;
  hadIndexFile: boolean;
}

interface BoardRows {
  placements: Placement;
  links: Link;
  sections: Section;
}
export type BoardKind = keyof BoardRows;

const KEY_OF: { [K in BoardKind]: (row: BoardRows[K]) => string } = {
  placements: (row) => row.cardId,
  links: (row) => row.id,
  sections: (row) => row.id,
};

export interface IndexFilesDeps {
  fs: FileSystem;
  indexPath: () => Promise<string>;
  embeddingsPath: () => Promise<string>;
  /** Sets an unparsable `index.json` aside; false when it could not. */
  setCorruptIndexAside: () => Promise<boolean>;
  barrier: WriteBarrier;
  fingerprints: FileFingerprints;
  /** Keeps an `index.json` that changed outside since it was last read or written; throws when it cannot. */
  keepOutsideIndex: (path: string) => Promise<void>;
}

export type IndexFiles = ReturnType<typeof createIndexFiles>;

/** The board index and the embedding cache, held in memory and written whole by scheduled writers. */
export function createIndexFiles(deps: IndexFilesDeps) {
  const { fs, barrier } = deps;
  let index: BoardIndex | null = null;
  let legacyEmbeddings: StoredEmbeddingRow[] = [];
  let cache: Map<string, StoredEmbeddingRow> | null = null;
  /** A read that start-up's card loading has not taken yet (the embedding cache read it first). */
  let untakenRead: IndexRead | null = null;
  /** The unreadable index could not be set aside: it stays on disk untouched for this run. */
  let locked = false;

  const indexWriter = createScheduledWriter(INDEX_WRITE_DELAY_MS, async () => {
    if (barrier.isSet()) return;
    if (locked) throw new Error(INDEX_LOCKED_MESSAGE);
    const path = await deps.indexPath();
    await deps.keepOutsideIndex(path);
    const text = JSON.stringify(index ?? emptyIndex());
    await atomicWrite(fs, path, text);
    deps.fingerprints.note(path, text);
  });

  const embeddingWriter = createScheduledWriter(EMBEDDING_WRITE_DELAY_MS, async () => {
    if (barrier.isSet()) return;
    await atomicWrite(fs, await deps.embeddingsPath(), embeddingsText());
  });

  function embeddingsText(): string {
    return JSON.stringify({ embeddings: [...(cache?.values() ?? [])] });
  }

  async function readIndex(): Promise<IndexRead> {
    const path = await deps.indexPath();
    locked = false;
    if (!(await fs.exists(path))) {
      index = emptyIndex();
      legacyEmbeddings = [];
      return (untakenRead = { index, hadIndexFile: false });
    }
    const text = await fs.readTextFile(path);
    deps.fingerprints.note(path, text);
    try {
      ({ index, legacyEmbeddings } = parseIndex(text));
    } catch (error) {
      console.error('[indexFiles] index.json 解析失敗,備份壞檔後以空 index 繼續', error);
      locked = !(await deps.setCorruptIndexAside());
      index = emptyIndex();
      legacyEmbeddings = [];
    }
    return (untakenRead = { index, hadIndexFile: true });
  }

  async function ensureIndex(): Promise<BoardIndex> {
    return index ?? (await readIndex()).index;
  }

  async function readCache(): Promise<Map<string, StoredEmbeddingRow>> {
    await ensureIndex();
    const path = await deps.embeddingsPath();
    let rows: StoredEmbeddingRow[];
    if (await fs.exists(path)) {
      try {
        rows = parseEmbeddingsFile(await fs.readTextFile(path));
      } catch (error) {
        console.warn('[indexFiles] embeddings.json 解析失敗,以空快取繼續(會重新 embedding)', error);
        rows = [];
      }
    } else {
      rows = legacyEmbeddings;
    }
    cache = new Map();
    for (const row of rows) cache.set(row.cardId, row);
    return cache;
  }

  return {
    /** The index for start-up's card loading: the read the embedding cache just made, or a fresh one. */
    async takeIndexRead(): Promise<IndexRead> {
      const read = untakenRead ?? (await readIndex());
      untakenRead = null;
      return read;
    },
    ensureIndex,
    async embeddingCache(): Promise<Map<string, StoredEmbeddingRow>> {
      return cache ?? (await readCache());
    },
    /** The unreadable index stays in place: no stamp, no upgrade, no write this run. */
    isLocked: () => locked,
    hasLegacyEmbeddings: () => legacyEmbeddings.length > 0,
    dropLegacyEmbeddings() {
      legacyEmbeddings = [];
    },
    /** A call with nothing to change only waits for a pending round: autosave saves three kinds in a row. */
    async saveRows<K extends BoardKind>(kind: K, rows: readonly BoardRows[K][], deletedIds: readonly string[]) {
      if (barrier.isSet()) return;
      if (rows.length === 0 && deletedIds.length === 0) return indexWriter.flushPending();
      const current = await ensureIndex();
      (current[kind] as BoardRows[K][]) = mergeRows(current[kind] as BoardRows[K][], rows, deletedIds, KEY_OF[kind]);
      await indexWriter.schedule();
    },
    async saveEmbeddings(rows: readonly StoredEmbeddingRow[], deletedIds: readonly string[]) {
      if (barrier.isSet()) return;
      const current = cache ?? (await readCache());
      for (const row of rows) current.set(row.cardId, row);
      for (const id of deletedIds) current.delete(id);
      await embeddingWriter.schedule();
    },
    scheduleIndexWrite: () => indexWriter.schedule(),
    scheduleEmbeddingsWrite: () => embeddingWriter.schedule(),
    flushIndex: () => indexWriter.flushPending(),
    flushEmbeddings: () => embeddingWriter.flushPending(),
    /**
     * Empties both files. Part of a restore, so it writes past the barrier; pending rounds finish
     * first so no two writes of one file overlap.
     */
    async clear() {
      index = emptyIndex();
      legacyEmbeddings = [];
      cache = new Map();
      await Promise.allSettled([indexWriter.flushPending(), embeddingWriter.flushPending()]);
      await atomicWrite(fs, await deps.indexPath(), JSON.stringify(index));
      await atomicWrite(fs, await deps.embeddingsPath(), embeddingsText());
    },
  };
}
