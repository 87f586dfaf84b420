// The desktop's choosers: the folder chooser, and the host's own commands that move file contents
// to and from places the user picks. Cancelling is an answer (false or null), never a rejection.
import { invoke } from './bridge';

/** One file-type choice of a chooser; extensions without the leading dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** One file written into a chosen folder, as UTF-8. */
export interface NamedText {
  name: string;
  content: string;
}

/** The chosen folder's path, or null when cancelled. */
export function pickFolder(title: string): Promise<string | null> {
  return invoke<string | null>('dialog.open', { directory: true, multiple: false, title });
}

/** Writes the decoded bytes where the user chooses: true when written, false when cancelled. */
export function saveFileDialog(defaultName: string, filters: DialogFilter[], contentsB64: string): Promise<boolean> {
  return invoke<boolean>('save_file_dialog', { defaultName, filters, contentsB64 });
}

/**
 * The chosen file's bytes in base64, or null when cancelled. With `maxBytes` a larger file is refused
 * before it is read, with a sentence for the user.
 */
export function openFileDialogRead(title: string, filters: DialogFilter[], maxBytes?: number): Promise<string | null> {
  return invoke<string | null>(
    'open_file_dialog_read',
    maxBytes === undefined ? { title, filters } : { title, filters, maxBytes },
  );
}

/**
 * Writes the files into the folder the user chooses and answers its path, or null when cancelled.
 * A name the host refuses ("非法檔名: {}") fails the call before the chooser opens.
 */
export function pickFolderWriteTexts(title: string, files: NamedText[]): Promise<string | null> {
  return invoke<string | null>('pick_folder_write_texts', { title, files });
}
