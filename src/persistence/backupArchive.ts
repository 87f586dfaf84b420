// Reads a backup archive completely in memory and judges it before anything on disk changes: every
// entry name must be UTF-8, safe and given once, card names usable on Windows and on this file
// system, and the inflated sizes are counted while inflating, since the sizes an archive declares
// can lie.
import type JSZip from 'jszip';
import { isReservedStem } from './fileNames';
import { declaredEntryCount, readZipNames, type ZipName } from './zipDirectory';

export const MAX_ARCHIVE_BYTES = 256 * 1024 * 1024;
export const MAX_ENTRIES = 50_000;
export const MAX_ENTRY_BYTES = 64 * 1024 * 1024;
/** A card larger than this would hold up every start; no card written in the program comes near it. */
export const MAX_CARD_BYTES = 8 * 1024 * 1024;
/** One name in a folder, in bytes, on the file systems Linux uses; a card's save adds ".tmp" to it. */
export const MAX_NAME_BYTES = 255;
const SAVE_SUFFIX = '.tmp';
export const MAX_TOTAL_BYTES = 256 * 1024 * 1024;

export const NOT_A_BACKUP = '這個檔案不是Tavik的備份檔,資料沒有變動。請選「匯出備份 .zip」做出來的那個 .zip';
export const UNPACK_FAILED = '備份檔解壓失敗,已中止(原資料未動):';
export const UNSAFE_ARCHIVE = '備份檔不安全,已拒絕還原(原資料未動):';
export const UNREADABLE_ARCHIVE = '這個檔案打不開:它不是完整的 zip 壓縮檔,資料沒有變動。';

export interface BackupContents {
  /** Card file names (without "cards/") and texts, in archive order. */
  cards: Array<{ name: string; text: string }>;
  index?: string;
  embeddings?: string;
}

export type ArchiveVerdict = { ok: true; contents: BackupContents } | { ok: false; reason: string };

const MiB = 1024 * 1024;
const S_IFMT = 0o170000;
const S_IFLNK = 0o120000;

export { declaredEntryCount };

// eslint-disable-next-line no-control-regex
const UNUSABLE_IN_NAME = /[<>:"|?*\u0000-\u001f]/;

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

/** A name that is not UTF-8, shown as its printable ASCII with every other byte as \xNN. */
function shownBytes(bytes: Uint8Array): string {
  return Array.from(bytes, (b) =>
    b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : `\\x${b.toString(16).toUpperCase().padStart(2, '0')}`,
  ).join('');
}

/** The start and end of a long name, enough to recognise it in a message. */
function shortened(name: string): string {
  const chars = Array.from(name);
  return chars.length <= 40 ? name : `${chars.slice(0, 24).join('')}…${chars.slice(-12).join('')}`;
}

/** Why an entry's name is unsafe to unpack, or null. */
function unsafeName(raw: string, unixMode: number): string | null {
  if (/^[/\\]/.test(raw) || /^[A-Za-z]:/.test(raw)) return `「${raw}」是絕對路徑`;
  if (raw.split(/[/\\]/).includes('..')) return `「${raw}」含有「..」`;
  if ((unixMode & S_IFMT) === S_IFLNK) return `「${raw}」是符號連結`;
  return null;
}

/** Why a card's file name cannot be written here or on Windows, or null. */
function unusableCardName(name: string): string | null {
  const bytes = utf8Bytes(name);
  if (bytes + SAVE_SUFFIX.length > MAX_NAME_BYTES) {
    return `卡片檔名「${shortened(name)}」太長(${bytes} 位元組):一個檔名最多 ${MAX_NAME_BYTES} 位元組,存檔時還要加上「${SAVE_SUFFIX}」`;
  }
  if (!usableCardName(name)) return `卡片檔名「${name}」在 Windows 上不能用`;
  return null;
}

/** Judges every name the archive stores; answers the names, or why the archive is refused. */
function judgeNames(names: readonly ZipName[]): { names: string[] } | { refusal: string } {
  const decoded: string[] = [];
  const seen = new Set<string>();
  const cardNames = new Map<string, string>();
  for (const { bytes, unixMode } of names) {
    let raw: string;
    try {
      raw = strictUtf8.decode(bytes);
    } catch {
      return {
        refusal: `有項目的名稱不是 UTF-8(「${shownBytes(bytes)}」),可能是用舊的編碼(例如 Big5)壓縮的。請用 UTF-8 檔名重新壓縮`,
      };
    }
    const unsafe = unsafeName(raw, unixMode);
    if (unsafe) return { refusal: unsafe };
    if (seen.has(raw)) return { refusal: `「${raw}」出現了不只一次` };
    seen.add(raw);
    decoded.push(raw);
    if (!isCardEntry(raw)) continue;
    const name = raw.slice('cards/'.length);
    const unusable = unusableCardName(name);
    if (unusable) return { refusal: unusable };
    const same = cardNames.get(name.toLowerCase());
    if (same !== undefined) return { refusal: `卡片檔名「${same}」和「${name}」只差大小寫` };
    cardNames.set(name.toLowerCase(), name);
  }
  return { names: decoded };
}

/** Whether a card file name can be written on Windows: the host refuses the rest. */
function usableCardName(name: string): boolean {
  const stem = name.slice(0, -'.md'.length);
  return stem !== '' && !UNUSABLE_IN_NAME.test(name) && !isReservedStem(name) && !/[. ]$/.test(stem);
}

function isCardEntry(name: string): boolean {
  return name.startsWith('cards/') && name.endsWith('.md') && !/[/\\]/.test(name.slice('cards/'.length));
}

class Refusal extends Error {}

/** Inflates one entry, counting the bytes as they come and stopping at the caps. */
function inflate(entry: JSZip.JSZipObject, name: string, budget: { left: number }, cap: number): Promise<Uint8Array> {
  type Stream = JSZip.JSZipStreamHelper<Uint8Array>;
  const stream = (entry as unknown as { internalStream(type: 'uint8array'): Stream }).internalStream('uint8array');
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let size = 0;
    let done = false;
    const fail = (error: Error) => {
      if (done) return;
      done = true;
      stream.pause();
      reject(error);
    };
    stream
      .on('data', (chunk) => {
        if (done) return;
        size += chunk.length;
        budget.left -= chunk.length;
        if (size > cap) fail(new Refusal(`「${name}」解開後超過 ${cap / MiB} MiB`));
        else if (budget.left < 0) fail(new Refusal(`解開後總共超過 ${MAX_TOTAL_BYTES / MiB} MiB`));
        else chunks.push(chunk);
      })
      .on('error', (error) => {
        console.warn('[backup] 解壓失敗', name, error);
        fail(new Refusal(`「${name}」解不開:壓縮資料損壞或大小不符`));
      })
      .on('end', () => {
        if (done) return;
        done = true;
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
        resolve(bytes);
      })
      .resume();
  });
}

async function readText(
  entry: JSZip.JSZipObject,
  name: string,
  budget: { left: number },
  cap = MAX_ENTRY_BYTES,
): Promise<string> {
  const bytes = await inflate(entry, name, budget, cap);
  try {
    return strictUtf8.decode(bytes);
  } catch {
    throw new Refusal(`「${name}」的內容不是有效的 UTF-8`);
  }
}

/**
 * Judges and unpacks a backup archive. Refusals come back as a reason; bytes that are no zip at all
 * raise an error whose message is a sentence for the user.
 */
export async function readBackupArchive(bytes: Uint8Array): Promise<ArchiveVerdict> {
  const refuse = (why: string): ArchiveVerdict => ({ ok: false, reason: UNSAFE_ARCHIVE + why });
  if (bytes.length > MAX_ARCHIVE_BYTES) return refuse(`檔案超過 ${MAX_ARCHIVE_BYTES / MiB} MiB`);
  const declared = declaredEntryCount(bytes);
  if (declared !== null && declared > MAX_ENTRIES) return refuse(`項目超過 ${MAX_ENTRIES.toLocaleString('en')} 個`);

  const stored = readZipNames(bytes);
  if (stored === null) throw new Error(UNREADABLE_ARCHIVE);
  const judged = judgeNames(stored);
  if ('refusal' in judged) return refuse(judged.refusal);

  const { default: JSZipClass } = await import('jszip');
  let zip: JSZip;
  try {
    zip = await JSZipClass.loadAsync(bytes);
  } catch (error) {
    console.warn('[backup] 讀不了備份檔', error);
    throw new Error(UNREADABLE_ARCHIVE, { cause: error });
  }
  const byName = new Map(Object.values(zip.files).map((entry) => [entry.unsafeOriginalName ?? entry.name, entry]));
  const cardEntries = judged.names
    .filter(isCardEntry)
    .map((name) => byName.get(name))
    .filter((entry): entry is JSZip.JSZipObject => entry !== undefined && !entry.dir);
  const index = zip.files['index.json'];
  const embeddings = zip.files['embeddings.json'];
  const topLevel = (entry: JSZip.JSZipObject | undefined) => (entry && !entry.dir ? entry : undefined);
  if (cardEntries.length === 0 && !topLevel(index)) return { ok: false, reason: NOT_A_BACKUP };

  const budget = { left: MAX_TOTAL_BYTES };
  try {
    const contents: BackupContents = { cards: [] };
    for (const entry of cardEntries) {
      const text = await readText(entry, entry.name, budget, MAX_CARD_BYTES);
      contents.cards.push({ name: entry.name.slice('cards/'.length), text });
    }
    const indexEntry = topLevel(index);
    if (indexEntry) contents.index = await readText(indexEntry, 'index.json', budget);
    const embeddingsEntry = topLevel(embeddings);
    if (embeddingsEntry) contents.embeddings = await readText(embeddingsEntry, 'embeddings.json', budget);
    return { ok: true, contents };
  } catch (error) {
    return { ok: false, reason: UNPACK_FAILED + (error instanceof Error ? error.message : String(error)) };
  }
}
