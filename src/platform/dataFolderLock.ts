// One program per data folder: the host holds a lock inside the folder for the program's life.
import { invoke } from './bridge';

export interface DataFolderLockAnswer {
  /** This program holds the folder now. */
  held: boolean;
  /** Not held: the program holding it came forward, and this one is ending. */
  reached: boolean;
}

/** Locks the data folder (creating it when missing); a lock held on another folder is let go. */
export function lockDataFolder(path: string): Promise<DataFolderLockAnswer> {
  return invoke<DataFolderLockAnswer>('lock_data_folder', { path });
}
