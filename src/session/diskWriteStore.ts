import { create } from 'zustand';

/** While saving to disk fails: the reason, and the cards whose latest text is not on disk. */
export interface WriteFailure {
  readonly reason: string;
  readonly unsavedCardIds: ReadonlySet<string>;
}

export interface DiskWriteStore {
  /** Null while the last save reached the disk. */
  readonly failure: WriteFailure | null;
  setFailure(failure: WriteFailure | null): void;
}

export const useDiskWriteStore = create<DiskWriteStore>()((set) => ({
  failure: null,
  setFailure: (failure) => set({ failure }),
}));
