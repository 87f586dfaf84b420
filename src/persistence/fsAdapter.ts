import { mapBounded } from '../lib';
import { FILE_CALLS_IN_FLIGHT, type FileSystem } from '../platform';
import type { Card } from '../store';
import { atomicWrite } from './atomicWrite';
import { b64ToF32, f32ToB64, type EmbeddingRow } from './boardIndex';
import { buildCardFile } from './cardFile';
import { readCardFiles } from './cardLoader';
import { createCardVersions } from './cardVersions';
import { createDataSafety } from './dataSafety';
import { createFileFingerprints } from './fileFingerprints';
import { createIndexFiles } from './indexFiles';
import { createOutsideEdits } from './outsideEdits';
import { createRestoreSwap } from './restoreSwap';
import type { StorageAdapter } from './storageAdapter';
import type { Toast } from './toast';
import type { WriteBarrier } from './writeBarrier';

export interface FileStoreDeps {
  fs: FileSystem;
  /** Absolute path of a path relative to the base, such as "vellora/cards". */
  path: (rel: string) => Promise<string>;
  appVersion: () => Promise<string | undefined>;
  openFolder: (path: string) => Promise<void>;
  toast: Toast;
  barrier: WriteBarrier;
}

export type FileStore = ReturnType<typeof createFileStore>;

/** The data folder: the storage adapter over it and the helpers that share its memory. */
export function createFileStore(deps: FileStoreDeps) {
  const { fs, path, barrier } = deps;
  const cardPath = (fileName: string) => path(`vellora/cards/${fileName}`);
  const safety = createDataSafety(deps);
  const versions = createCardVersions(deps);
  const fingerprints = createFileFingerprints(fs);
  const outside = createOutsideEdits({ ...deps, fingerprints, versions });
  const swap = createRestoreSwap(deps);
  let recovery: Promise<void> | null = null;

  /** A restore a kill interrupted is settled before anything of the box is read; once, unless it failed. */
  function recovered(): Promise<void> {
    recovery ??= swap.recover().catch((error: unknown) => {
      recovery = null;
      throw error;
    });
    return recovery;
  }
  const files = createIndexFiles({
    fs,
    indexPath: () => path('vellora/index.json'),
    embeddingsPath: () => path('vellora/embeddings.json'),
    setCorruptIndexAside: () => safety.backupCorruptIndex(),
    barrier,
    fingerprints,
    keepOutsideIndex: outside.keepIndex,
  });

  async function ensureFolders(): Promise<string> {
    const cards = await path('vellora/cards');
    if (!(await fs.exists(cards))) await fs.mkdir(cards);
    return cards;
  }

  async function listCardFiles(cards: string) {
    try {
      return (await fs.readDir(cards)).filter((entry) => entry.isFile && entry.name.endsWith('.md'));
    } catch {
      return [];
    }
  }

  const adapter: StorageAdapter = {
    async loadAll() {
      await recovered();
      // Taken before anything else can fail: a retried start must read the index afresh, never get a
      // read made while the folder was unreachable and stamp that empty index over the real one.
      const { index, hadIndexFile } = await files.takeIndexRead();
      const cardsFolder = await ensureFolders();
      await safety.runUpgradeCheck(files);
      const { cards, readFailures } = await readCardFiles(await listCardFiles(cardsFolder), {
        fs,
        cardPath,
        toast: deps.toast,
        noteRead: fingerprints.note,
      });
      versions.noteLoaded(cards);
      if (readFailures === 0 && cards.length > 0) void versions.pruneOrphans(new Set(cards.map((card) => card.id)));
      return {
        cards,
        placements: index.placements,
        links: index.links,
        sections: index.sections,
        readFailures,
        hadIndexFile,
      };
    },

    async loadEmbeddings() {
      await recovered();
      const rows: EmbeddingRow[] = [];
      for (const row of (await files.embeddingCache()).values()) {
        try {
          rows.push({
            cardId: row.cardId,
            mdHash: row.mdHash,
            generatedAt: row.generatedAt,
            vec: b64ToF32(row.vecB64),
          });
        } catch {
          console.warn('[fsAdapter] 略過壞掉的 embedding row', row.cardId);
        }
      }
      return rows;
    },

    /** One file after another; the first failure stops the rest and reaches the caller. */
    async saveCards(rows: readonly Card[], deletedIds: readonly string[]) {
      if (barrier.isSet() || (rows.length === 0 && deletedIds.length === 0)) return;
      await ensureFolders();
      for (const card of rows) {
        const file = await cardPath(`${card.id}.md`);
        await outside.keepCard(card.id, card.md, file);
        await versions.beforeWrite(card);
        const text = buildCardFile(card);
        await atomicWrite(fs, file, text);
        fingerprints.note(file, text);
        versions.noteWritten(card);
      }
      for (const id of deletedIds) {
        const file = await cardPath(`${id}.md`);
        if (!(await fs.exists(file))) continue;
        await outside.keepCard(id, versions.lastWrittenMd(id), file);
        await versions.beforeDelete(id);
        await fs.remove(file);
        fingerprints.forget(file);
      }
    },

    savePlacements: (rows, deletedIds) => files.saveRows('placements', rows, deletedIds),
    saveLinks: (rows, deletedIds) => files.saveRows('links', rows, deletedIds),
    saveSections: (rows, deletedIds) => files.saveRows('sections', rows, deletedIds),

    saveEmbeddings: (rows, deletedIds) =>
      files.saveEmbeddings(
        rows.map((row) => ({
          cardId: row.cardId,
          mdHash: row.mdHash,
          generatedAt: row.generatedAt,
          vecB64: f32ToB64(row.vec),
        })),
        deletedIds,
      ),

    async clearAll(keepCards) {
      const cards = await ensureFolders();
      // Names compare exactly: a file differing in case only is removed before its restored twin is
      // written, whatever the file system makes of case.
      const stale = (await listCardFiles(cards)).filter((entry) => !keepCards?.has(entry.name));
      await mapBounded(stale, FILE_CALLS_IN_FLIGHT, async (entry) => fs.remove(await cardPath(entry.name)));
      await files.clear();
    },
  };

  return { adapter, files, versions, safety, swap };
}
