import type { FileSystem } from '../platform';
import type { Card } from '../store';
import { buildCardFile, parseCardFile } from './cardFile';

export const MAX_VERSIONS_PER_CARD = 20;
export const VERSION_INTERVAL_MS = 10 * 60 * 1000;
export const ORPHAN_VERSIONS_MAX_AGE_MS = 30 * 24 * 60 * 60 * 1000;

const VERSION_FILE = /^(\d+)\.md$/;

/** Empty, not valid UTF-8, or cut off inside its front matter: not worth offering for a restore. */
function isDamagedVersion(text: string): boolean {
  if (text.trim() === '' || text.includes('\uFFFD')) return true;
  const lines = text.split('\n');
  return lines[0]?.trim() === '---' && !lines.some((line, i) => i > 0 && line.trim() === '---');
}

export interface CardVersion {
  savedAt: number;
  card: Card;
}

export interface CardVersionsDeps {
  fs: FileSystem;
  path: (rel: string) => Promise<string>;
}

export type CardVersions = ReturnType<typeof createCardVersions>;

/** Failures here never stop a save or a delete; they are only logged. */
async function guarded(label: string, run: () => Promise<void>): Promise<void> {
  try {
    await run();
  } catch (error) {
    console.warn(`[cardVersions] ${label} 失敗`, error);
  }
}

export function createCardVersions({ fs, path }: CardVersionsDeps) {
  const lastWritten = new Map<string, Card>();
  const newestTime = new Map<string, number>();
  const lastVersionText = new Map<string, string>();

  const folderOf = (id: string) => path(`vellora/.versions/${id}`);

  /** Version times of a folder, ascending; a folder that cannot be listed has none. */
  async function versionTimes(folder: string): Promise<number[]> {
    let names: string[];
    try {
      names = (await fs.readDir(folder)).filter((entry) => entry.isFile).map((entry) => entry.name);
    } catch {
      return [];
    }
    return names
      .map((name) => VERSION_FILE.exec(name)?.[1])
      .filter((digits): digits is string => digits !== undefined)
      .map(Number)
      .sort((a, b) => a - b);
  }

  async function newestVersionTime(id: string): Promise<number> {
    const known = newestTime.get(id);
    if (known !== undefined) return known;
    const times = await versionTimes(await folderOf(id));
    const newest = times.at(-1) ?? 0;
    newestTime.set(id, newest);
    return newest;
  }

  /** Puts one version file in place through `put`, named after the newest one, and prunes the oldest. */
  async function addVersion(id: string, put: (target: string) => Promise<void>): Promise<void> {
    const time = Math.max(Date.now(), (await newestVersionTime(id)) + 1);
    const folder = await folderOf(id);
    await fs.mkdir(folder);
    await put(await path(`vellora/.versions/${id}/${time}.md`));
    newestTime.set(id, time);
    const times = await versionTimes(folder);
    for (const old of times.slice(0, Math.max(0, times.length - MAX_VERSIONS_PER_CARD))) {
      await fs.remove(await path(`vellora/.versions/${id}/${old}.md`));
    }
  }

  async function keepVersion(card: Card): Promise<void> {
    if (lastVersionText.get(card.id) === card.md) return;
    await addVersion(card.id, (target) => fs.writeTextFile(target, buildCardFile(card)));
    lastVersionText.set(card.id, card.md);
  }

  return {
    noteLoaded(cards: readonly Card[]): void {
      for (const card of cards) lastWritten.set(card.id, card);
    },

    noteWritten(card: Card): void {
      lastWritten.set(card.id, card);
    },

    /** The text last read or written for the card this run, if any. */
    lastWrittenMd: (id: string): string | undefined => lastWritten.get(id)?.md,

    /** Keeps the text before a change, at most once per interval counted from the newest version. */
    beforeWrite(card: Card): Promise<void> {
      return guarded('存版', async () => {
        const previous = lastWritten.get(card.id);
        if (!previous || previous.md === card.md) return;
        if (Date.now() - (await newestVersionTime(card.id)) < VERSION_INTERVAL_MS) return;
        await keepVersion(previous);
      });
    },

    beforeDelete(id: string): Promise<void> {
      return guarded('刪卡前存版', async () => {
        const previous = lastWritten.get(id);
        lastWritten.delete(id);
        if (previous) await keepVersion(previous);
      });
    },

    /**
     * Copies a card file as it lies on disk, byte for byte, into the card's versions: the text another
     * program wrote there. Unlike the other safety copies its failure reaches the caller, which must then
     * leave the file alone.
     */
    keepFileAsVersion(id: string, file: string): Promise<void> {
      return addVersion(id, (target) => fs.copyFile(file, target));
    },

    /** Saves the card as a version now; the answer says whether it is on disk (already kept counts). */
    async snapshotNow(card: Card): Promise<{ ok: true } | { ok: false; reason: string }> {
      try {
        await keepVersion(card);
        return { ok: true };
      } catch (error) {
        console.warn('[cardVersions] 還原前存版 失敗', error);
        return { ok: false, reason: error instanceof Error ? error.message : String(error) };
      }
    },

    /**
     * Newest first; damaged files are left out, and no data folder or no version folder means no
     * versions. A version folder that exists but cannot be listed is an error, not an empty history.
     */
    async list(id: string): Promise<CardVersion[]> {
      let folder: string;
      try {
        folder = await folderOf(id);
      } catch {
        return [];
      }
      if (!(await fs.exists(folder))) return [];
      const names = (await fs.readDir(folder)).filter((entry) => entry.isFile).map((entry) => entry.name);
      const times = names
        .map((name) => VERSION_FILE.exec(name)?.[1])
        .filter((digits): digits is string => digits !== undefined)
        .map(Number)
        .sort((a, b) => b - a);
      const versions: CardVersion[] = [];
      for (const savedAt of times) {
        try {
          const text = await fs.readTextFile(await path(`vellora/.versions/${id}/${savedAt}.md`));
          if (isDamagedVersion(text)) continue;
          // A version without its own time is labelled by when it was saved, not when it was read.
          versions.push({ savedAt, card: parseCardFile(id, text, savedAt) });
        } catch {
          // An unreadable version is simply not offered.
        }
      }
      return versions;
    },

    /** Removes the versions of cards that are gone, once their newest version is old enough. */
    pruneOrphans(loadedIds: ReadonlySet<string>): Promise<void> {
      return guarded('清理舊版本', async () => {
        const root = await path('vellora/.versions');
        let folders: string[];
        try {
          folders = (await fs.readDir(root)).filter((entry) => entry.isDirectory).map((entry) => entry.name);
        } catch {
          return;
        }
        for (const id of folders) {
          if (loadedIds.has(id)) continue;
          const newest = (await versionTimes(await folderOf(id))).at(-1) ?? 0;
          if (Date.now() - newest > ORPHAN_VERSIONS_MAX_AGE_MS) await fs.remove(await folderOf(id));
        }
      });
    },
  };
}
