// Text that another program wrote into the data folder while this one ran is never written over unseen:
// before a card file or the board index is replaced, a changed file is kept, and the user is told.
import { previewLabel } from '../lib';
import type { CardVersions } from './cardVersions';
import { backupStamp } from './dataSafety';
import type { FileFingerprints } from './fileFingerprints';
import type { FileSystem } from '../platform';
import type { Toast } from './toast';
import { messageOf } from './values';

export const OUTSIDE_EDIT_TOAST_MS = 12_000;

export interface OutsideEditsDeps {
  fs: FileSystem;
  path: (rel: string) => Promise<string>;
  toast: Toast;
  fingerprints: FileFingerprints;
  versions: CardVersions;
}

export type OutsideEdits = ReturnType<typeof createOutsideEdits>;

export function createOutsideEdits({ fs, path, toast, fingerprints, versions }: OutsideEditsDeps) {
  /** A name in the data folder that no file has yet: the stamp counts seconds only. */
  async function unusedName(base: string): Promise<string> {
    for (let n = 1; ; n++) {
      const name = n === 1 ? base : `${base}-${n}`;
      if (!(await fs.exists(await path(`vellora/${name}`)))) return name;
    }
  }

  return {
    /**
     * Before the card's file is written over or removed: a file changed since this program last read or
     * wrote it goes into the card's versions first. When that copy fails, this throws, so the write does
     * not happen and the save is tried again later.
     */
    async keepCard(id: string, md: string | undefined, file: string): Promise<void> {
      if ((await fingerprints.check(file)) !== 'changed') return;
      const name = previewLabel(md);
      try {
        await versions.keepFileAsVersion(id, file);
      } catch (error) {
        throw new Error(
          `「${name}」的檔案在 Tavik 以外被改過,那份內容沒能另存(${messageOf(error)}),所以這次沒有覆寫它`,
          { cause: error },
        );
      }
      toast(`「${name}」的檔案在 Tavik 以外被改過:那份內容已存進這張卡的版本紀錄,檔案換成 Tavik 裡的內容`, 'info', {
        durationMs: OUTSIDE_EDIT_TOAST_MS,
      });
    },

    /**
     * Before `index.json` is written over: a file changed outside is copied beside it, whole, for the user
     * to compare; the board as this program holds it is then written. Throws when the copy fails.
     */
    async keepIndex(file: string): Promise<void> {
      if ((await fingerprints.check(file)) !== 'changed') return;
      let copy: string;
      try {
        copy = await unusedName(`index.json.outside-${backupStamp()}`);
        await fs.copyFile(file, await path(`vellora/${copy}`));
      } catch (error) {
        throw new Error(`index.json 在 Tavik 以外被改過,那份內容沒能另存(${messageOf(error)}),所以這次沒有覆寫它`, {
          cause: error,
        });
      }
      toast(
        `index.json(卡片位置、連線和區塊)在 Tavik 以外被改過:那份已另存為資料夾裡的 ${copy},index.json 換成 Tavik 裡的白板`,
        'info',
        { durationMs: OUTSIDE_EDIT_TOAST_MS },
      );
    },
  };
}
