// The two exits of every export and the backup: one file saved where the user chooses, or several
// texts written into a folder the user picks. In the desktop host both are host commands; in a plain
// browser the first is a download and the second a directory picker, or a zip download without one.
// A failed host call comes back as a result record, never as a rejection.
import { bytesToBase64 } from '../lib';
import {
  isDesktopHost,
  pickFolderWriteTexts,
  saveFileDialog,
  type DialogFilter,
  type NamedText,
  openFolder,
} from '../platform';
import { dedupe } from './fileNames';

export type { DialogFilter, NamedText };

/** The reason of a dismissed dialog or picker; callers show nothing for it. */
export const CANCELLED = '已取消';
export const NOTHING_TO_EXPORT = '沒有檔案可匯出';

export type SaveResult = { ok: true } | { ok: false; reason: string };
export type CountResult = { ok: true; count: number } | { ok: false; count: 0; reason: string };

/** The message of an error, or the text of a host rejection, which is a plain string. */
export function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function download(data: string | Uint8Array, name: string, mime: string): void {
  const part: BlobPart = typeof data === 'string' ? data : new Uint8Array(data);
  const url = URL.createObjectURL(new Blob([part], { type: `${mime};charset=utf-8` }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

/** Saves one file; in a browser a download, which always reports success. */
export async function saveSingleFile(
  data: string | Uint8Array,
  defaultName: string,
  filters: DialogFilter[],
  mime = 'application/octet-stream',
): Promise<SaveResult> {
  if (!isDesktopHost()) {
    download(data, defaultName, mime);
    return { ok: true };
  }
  try {
    const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
    const saved = await saveFileDialog(defaultName, filters, bytesToBase64(bytes));
    return saved ? { ok: true } : { ok: false, reason: CANCELLED };
  } catch (error) {
    console.error('[saveSingleFile]', error);
    return { ok: false, reason: reasonOf(error) };
  }
}

function uniqueNames(files: readonly NamedText[]): NamedText[] {
  const used = new Set<string>();
  return files.map((file) => ({ name: dedupe(used, file.name), content: file.content }));
}

async function zipDownload(files: readonly NamedText[], zipName: string): Promise<void> {
  const { default: JSZip } = await import('jszip');
  const zip = new JSZip();
  for (const file of uniqueNames(files)) zip.file(file.name, file.content);
  download(await zip.generateAsync({ type: 'uint8array', compression: 'STORE' }), zipName, 'application/zip');
}

interface WritableDirectory {
  getFileHandle(
    name: string,
    options: { create: boolean },
  ): Promise<{ createWritable(): Promise<{ write(text: string): Promise<void>; close(): Promise<void> }> }>;
}
type DirectoryPicker = (options: { mode: 'readwrite' }) => Promise<WritableDirectory>;

async function writeWithPicker(picker: DirectoryPicker, files: readonly NamedText[]): Promise<CountResult | null> {
  let folder: WritableDirectory;
  try {
    folder = await picker({ mode: 'readwrite' });
  } catch (error) {
    if ((error as { name?: string } | null)?.name === 'AbortError') return { ok: false, count: 0, reason: CANCELLED };
    console.warn('[saveFilesToFolder] showDirectoryPicker 失敗,改下載 zip', error);
    return null;
  }
  try {
    for (const file of uniqueNames(files)) {
      const writable = await (await folder.getFileHandle(file.name, { create: true })).createWritable();
      await writable.write(file.content);
      await writable.close();
    }
    return { ok: true, count: files.length };
  } catch (error) {
    console.warn('[saveFilesToFolder] showDirectoryPicker 失敗,改下載 zip', error);
    return null;
  }
}

/** Writes the texts into a folder the user picks; names are made unique regardless of case. */
export async function saveFilesToFolder(files: readonly NamedText[], suggestedZipName: string): Promise<CountResult> {
  if (files.length === 0) return { ok: false, count: 0, reason: NOTHING_TO_EXPORT };
  if (!isDesktopHost()) {
    const picker = (globalThis as { showDirectoryPicker?: DirectoryPicker }).showDirectoryPicker;
    const written = picker ? await writeWithPicker(picker.bind(globalThis), files) : null;
    if (written) return written;
    await zipDownload(files, suggestedZipName);
    return { ok: true, count: files.length };
  }
  try {
    const folder = await pickFolderWriteTexts('選擇匯出資料夾', uniqueNames(files));
    if (folder === null) return { ok: false, count: 0, reason: CANCELLED };
    openFolder(folder).catch((error: unknown) => console.warn('[saveFilesToFolder] 打開資料夾失敗', error));
    return { ok: true, count: files.length };
  } catch (error) {
    console.error('[saveFilesToFolder]', error);
    return { ok: false, count: 0, reason: reasonOf(error) };
  }
}
