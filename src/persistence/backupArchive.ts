// Reads a backup archive completely in memory and judges it before anything on disk changes: every
// entry name must be safe, card names usable on Windows and distinct, and the inflated sizes are
// counted while inflating, since the sizes an archive declares can lie.
import type JSZip from 'jszip';
import { isReservedStem } from './fileNames';

export const MAX_ARCHIVE_BYTES = 256 * 1024 * 1024;
export const MAX_ENTRIES = 50_000;
export const MAX_ENTRY_BYTES = 64 * 1024 * 1024;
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
const EOCD_SIGNATURE = 0x06054b50;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const S_IFMT = 0o170000;
const S_IFLNK = 0o120000;

/** The entry count the archive's end record declares, or null when there is none to read. */
export function declaredEntryCount(bytes: Uint8Array): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const lowest = Math.max(0, bytes.length - 22 - 0xffff);
  for (let at = bytes.length - 22; at >= lowest; at--) {
    if (view.getUint32(at, true) !== EOCD_SIGNATURE) continue;
    const count = view.getUint16(at + 10, true);
    const locator = at - 20;
    if (count === 0xffff && locator >= 0 && view.getUint32(locator, true) === ZIP64_LOCATOR_SIGNATURE) {
      const record = Number(view.getBigUint64(locator + 8, true));
      if (record + 40 <= bytes.length) return Number(view.getBigUint64(record + 32, true));
    }
    return count;
  }
  return null;
}

// eslint-disable-next-line no-control-regex
const UNUSABLE_IN_NAME = /[<>:"|?*\u0000-\u001f]/;

/** Why an entry's raw name is unsafe to unpack, or null. */
function unsafeName(raw: string, entry: JSZip.JSZipObject): string | null {
  if (raw.includes('\ufffd')) return `有項目的名稱不是有效的 UTF-8(「${raw}」)`;
  if (/^[/\\]/.test(raw) || /^[A-Za-z]:/.test(raw)) return `「${raw}」是絕對路徑`;
  if (raw.split(/[/\\]/).includes('..')) return `「${raw}」含有「..」`;
  const mode = typeof entry.unixPermissions === 'number' ? entry.unixPermissions : 0;
  if ((mode & S_IFMT) === S_IFLNK) return `「${raw}」是符號連結`;
  return null;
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
function inflate(entry: JSZip.JSZipObject, name: string, budget: { left: number }): Promise<Uint8Array> {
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
        if (size > MAX_ENTRY_BYTES) fail(new Refusal(`「${name}」解開後超過 ${MAX_ENTRY_BYTES / MiB} MiB`));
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

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

async function readText(entry: JSZip.JSZipObject, name: string, budget: { left: number }): Promise<string> {
  const bytes = await inflate(entry, name, budget);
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

  const { default: JSZipClass } = await import('jszip');
  let zip: JSZip;
  try {
    zip = await JSZipClass.loadAsync(bytes);
  } catch (error) {
    console.warn('[backup] 讀不了備份檔', error);
    throw new Error(UNREADABLE_ARCHIVE, { cause: error });
  }

  const entries = Object.values(zip.files);
  // The library keeps one entry per name, so a repeated name shows as a shorter list.
  if (declared !== null && entries.length < declared) return refuse('有重複的檔名');
  if (entries.length > MAX_ENTRIES) return refuse(`項目超過 ${MAX_ENTRIES.toLocaleString('en')} 個`);

  const cardEntries: JSZip.JSZipObject[] = [];
  const cardNames = new Map<string, string>();
  for (const entry of entries) {
    const raw = entry.unsafeOriginalName ?? entry.name;
    const unsafe = unsafeName(raw, entry);
    if (unsafe) return refuse(unsafe);
    if (entry.dir || !isCardEntry(raw)) continue;
    const name = raw.slice('cards/'.length);
    if (!usableCardName(name)) return refuse(`卡片檔名「${name}」在 Windows 上不能用`);
    const same = cardNames.get(name.toLowerCase());
    if (same !== undefined) return refuse(`卡片檔名「${same}」和「${name}」只差大小寫`);
    cardNames.set(name.toLowerCase(), name);
    cardEntries.push(entry);
  }
  const index = zip.files['index.json'];
  const embeddings = zip.files['embeddings.json'];
  const topLevel = (entry: JSZip.JSZipObject | undefined) => (entry && !entry.dir ? entry : undefined);
  if (cardEntries.length === 0 && !topLevel(index)) return { ok: false, reason: NOT_A_BACKUP };

  const budget = { left: MAX_TOTAL_BYTES };
  try {
    const contents: BackupContents = { cards: [] };
    for (const entry of cardEntries) {
      contents.cards.push({ name: entry.name.slice('cards/'.length), text: await readText(entry, entry.name, budget) });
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
