// Replaces the box in one step that a kill cannot leave half done. The new box is written whole into
// ".restore/new" inside the data folder; a journal then marks the point of no return, and the swap
// moves folders and the two index files by rename, the old ones into ".restore/old". Every step of
// the swap and of its reversal can be run again from whatever state a kill left, so the next start
// either finishes the swap or takes it back, and says which.
import { mapBounded } from '../lib';
import { FILE_CALLS_IN_FLIGHT, type FileSystem } from '../platform';
import { atomicWrite } from './atomicWrite';
import type { BackupContents } from './backupArchive';
import { emptyIndex } from './boardIndex';
import type { Toast } from './toast';
import { messageOf } from './values';

const STAGE = 'vellora/.restore';
const JOURNAL = `${STAGE}/journal.json`;
const BOX_FILES = ['index.json', 'embeddings.json'] as const;

export interface RestoreJournal {
  /** The folder in backups that holds the box as it was before the restore. */
  preRestore: string;
  hadIndex: boolean;
  hadEmbeddings: boolean;
  direction: 'forward' | 'back';
}

/** Named points of a restore; the test build can stop the program at one to test what a kill leaves. */
export type RestorePoint = 'copy' | 'stage' | 'commit' | 'swap-cards' | 'swap-files' | 'finish';
export type Checkpoint = (point: RestorePoint) => Promise<void>;

export const FINISHED_AT_START = (preRestore: string) =>
  `上次的備份還原在換檔時被中斷,這次啟動已把它做完:現在是備份裡的內容。還原前的資料在 backups/${preRestore}。`;
export const ROLLED_BACK_AT_START = '上次的備份還原沒有完成,已退回還原前的內容,卡片都沒有變動。';
export const DROPPED_AT_START = '上次的備份還原在準備時被中斷,目前的卡片沒有被動到,可以再還原一次。';
export const RECOVERY_FAILED = (why: string) =>
  `上次的備份還原沒能收尾(${why})。先別編輯,關掉Tavik再開一次;還原前的資料在 vellora/backups/。`;
const RECOVERY_TOAST_MS = 30_000;

export interface RestoreSwapDeps {
  fs: FileSystem;
  path: (rel: string) => Promise<string>;
  toast: Toast;
}

export type RestoreSwap = ReturnType<typeof createRestoreSwap>;

export function createRestoreSwap(deps: RestoreSwapDeps) {
  const { fs, path } = deps;
  const at = (rel: string) => path(`${STAGE}/${rel}`);
  const live = (rel: string) => path(`vellora/${rel}`);
  const exists = async (rel: Promise<string>) => fs.exists(await rel);

  /** Moves `from` to `to` unless an earlier run already did. */
  async function move(from: Promise<string>, to: Promise<string>): Promise<void> {
    const source = await from;
    if (await fs.exists(source)) await fs.rename(source, await to);
  }

  /** Writes the whole new box beside the live one; nothing the program reads changes. */
  async function stage(contents: BackupContents, checkpoint: Checkpoint): Promise<void> {
    if (await exists(path(STAGE))) await fs.remove(await path(STAGE));
    await fs.mkdir(await at('new/cards'));
    await fs.mkdir(await at('old'));
    const half = Math.floor(contents.cards.length / 2);
    await mapBounded(contents.cards, FILE_CALLS_IN_FLIGHT, async (card, i) => {
      await fs.writeTextFile(await at(`new/cards/${card.name}`), card.text);
      if (i === half) await checkpoint('stage');
    });
    // As before a restore of an archive without them: an empty board and an empty cache.
    await fs.writeTextFile(await at('new/index.json'), contents.index ?? JSON.stringify(emptyIndex()));
    await fs.writeTextFile(await at('new/embeddings.json'), contents.embeddings ?? JSON.stringify({ embeddings: [] }));
  }

  /** Drops a staging that never reached its commit; the live box was never touched. */
  async function discard(): Promise<void> {
    try {
      if (await exists(path(STAGE))) await fs.remove(await path(STAGE));
    } catch (error) {
      console.warn('[restore] 清暫存資料夾失敗(下次啟動會再清)', error);
    }
  }

  /** The point of no return: from here the next start finishes the swap. */
  async function commit(preRestore: string): Promise<RestoreJournal> {
    const journal: RestoreJournal = {
      preRestore,
      hadIndex: await exists(live('index.json')),
      hadEmbeddings: await exists(live('embeddings.json')),
      direction: 'forward',
    };
    await atomicWrite(fs, await path(JOURNAL), JSON.stringify(journal));
    return journal;
  }

  /** Files in the cards folder that are no cards (a user's notes, a left-over temporary file) stay there. */
  async function carryOthers(from: string, to: string): Promise<void> {
    if (!(await exists(path(from)))) return;
    const others = (await fs.readDir(await path(from))).filter((e) => !(e.isFile && e.name.endsWith('.md')));
    for (const entry of others) {
      if (!(await exists(path(`${to}/${entry.name}`))))
        await move(path(`${from}/${entry.name}`), path(`${to}/${entry.name}`));
    }
  }

  async function forward(checkpoint: Checkpoint): Promise<void> {
    if (await exists(at('new/cards'))) {
      if (!(await exists(at('old/cards')))) await move(live('cards'), at('old/cards'));
      await checkpoint('swap-cards');
      await fs.rename(await at('new/cards'), await live('cards'));
    }
    await carryOthers(`${STAGE}/old/cards`, 'vellora/cards');
    for (const name of BOX_FILES) {
      if (!(await exists(at(`new/${name}`)))) continue;
      if (!(await exists(at(`old/${name}`)))) await move(live(name), at(`old/${name}`));
      await checkpoint('swap-files');
      await fs.rename(await at(`new/${name}`), await live(name));
    }
    await checkpoint('finish');
    await fs.remove(await path(JOURNAL));
    await fs.remove(await path(STAGE));
  }

  async function back(journal: RestoreJournal): Promise<void> {
    if (journal.direction !== 'back') {
      journal.direction = 'back';
      await atomicWrite(fs, await path(JOURNAL), JSON.stringify(journal));
    }
    if (await exists(at('old/cards'))) {
      await carryOthers('vellora/cards', `${STAGE}/old/cards`);
      if (await exists(live('cards'))) await fs.remove(await live('cards'));
      await fs.rename(await at('old/cards'), await live('cards'));
    }
    const had = { 'index.json': journal.hadIndex, 'embeddings.json': journal.hadEmbeddings };
    for (const name of BOX_FILES) {
      if (await exists(at(`old/${name}`))) await fs.rename(await at(`old/${name}`), await live(name));
      else if (!had[name] && !(await exists(at(`new/${name}`))) && (await exists(live(name)))) {
        await fs.remove(await live(name));
      }
    }
    await fs.remove(await path(JOURNAL));
    await fs.remove(await path(STAGE));
  }

  async function readJournal(): Promise<RestoreJournal | null> {
    const file = await path(JOURNAL);
    if (!(await fs.exists(file))) return null;
    return JSON.parse(await fs.readTextFile(file)) as RestoreJournal;
  }

  /**
   * At start, before anything of the box is read: finishes a committed swap (or the reversal of a
   * failed one) or drops a staging that never reached its commit, and tells the user. Rejects when
   * that fails, with a sentence for the start-up failure screen.
   */
  async function recover(): Promise<void> {
    if (!(await exists(path(STAGE)))) return;
    try {
      const journal = await readJournal();
      if (journal === null) {
        await fs.remove(await path(STAGE));
        deps.toast(DROPPED_AT_START, 'info', { durationMs: RECOVERY_TOAST_MS });
      } else if (journal.direction === 'forward') {
        await forward(async () => {});
        deps.toast(FINISHED_AT_START(journal.preRestore), 'info', { durationMs: RECOVERY_TOAST_MS });
      } else {
        await back(journal);
        deps.toast(ROLLED_BACK_AT_START, 'info', { durationMs: RECOVERY_TOAST_MS });
      }
    } catch (error) {
      // Loading a half-swapped box would let autosave write over it: the start stops here instead.
      console.error('[restore] 收尾失敗', error);
      throw new Error(RECOVERY_FAILED(messageOf(error)), { cause: error });
    }
  }

  return { stage, discard, commit, forward, back, recover };
}
