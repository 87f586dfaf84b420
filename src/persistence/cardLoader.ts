import type { DirEntry, FileSystem } from '../platform';
import type { Card } from '../store';
import { isConflictCopy, parseCardFile } from './cardFile';
import type { Toast } from './toast';

export const CARD_READ_BATCH = 100;

export interface CardFilesRead {
  cards: Card[];
  readFailures: number;
  conflictCopies: number;
}

export interface CardLoaderDeps {
  fs: FileSystem;
  cardPath: (fileName: string) => Promise<string>;
  toast: Toast;
  /** Told the text of every card file read, before it is parsed. */
  noteRead: (path: string, text: string) => void;
}

type Outcome = { card: Card } | { conflict: true } | { failed: true };

/** Reads the listed card files, at most a batch at a time, keeping listing order. */
export async function readCardFiles(entries: readonly DirEntry[], deps: CardLoaderDeps): Promise<CardFilesRead> {
  const result: CardFilesRead = { cards: [], readFailures: 0, conflictCopies: 0 };

  async function readOne(name: string): Promise<Outcome> {
    const id = name.slice(0, -3);
    if (isConflictCopy(id)) return { conflict: true };
    try {
      const path = await deps.cardPath(name);
      const text = await deps.fs.readTextFile(path);
      // This program never writes an empty card file: it is a sync placeholder or a failed write, and
      // showing it as an empty card would invite a save or delete over the real text.
      if (text === '') throw new Error('empty file');
      deps.noteRead(path, text);
      return { card: parseCardFile(id, text) };
    } catch (error) {
      console.error('[cardLoader] 讀卡失敗', name, error);
      return { failed: true };
    }
  }

  for (let start = 0; start < entries.length; start += CARD_READ_BATCH) {
    const batch = entries.slice(start, start + CARD_READ_BATCH);
    for (const outcome of await Promise.all(batch.map((entry) => readOne(entry.name)))) {
      if ('card' in outcome) result.cards.push(outcome.card);
      else if ('conflict' in outcome) result.conflictCopies += 1;
      else result.readFailures += 1;
    }
  }

  if (result.readFailures > 0) {
    deps.toast(
      `${result.readFailures} 張卡片讀取失敗(常見原因:雲端同步未完成、檔案被鎖住)。卡片檔仍在磁碟上,請確認同步完成後重開 app。`,
      'error',
    );
  }
  if (result.conflictCopies > 0) {
    deps.toast(`略過 ${result.conflictCopies} 個同步衝突副本檔(cards/ 內檔名帶尾碼的 .md)`, 'info');
  }
  return result;
}
