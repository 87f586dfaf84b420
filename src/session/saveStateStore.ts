import { create } from 'zustand';

export const SAVED_MARK_MS = 1_500;

export type SaveState = null | 'dirty' | 'saved';

export interface SaveStateStore {
  readonly state: SaveState;
  setDirty(): void;
  setSaved(): void;
  reset(): void;
}

// One page-wide indicator: at most one editor is open, so one fade timer serves it.
let fade: ReturnType<typeof setTimeout> | null = null;

function cancelFade(): void {
  if (fade !== null) clearTimeout(fade);
  fade = null;
}

export const useSaveStateStore = create<SaveStateStore>()((set, get) => ({
  state: null,
  setDirty: () => {
    cancelFade();
    if (get().state !== 'dirty') set({ state: 'dirty' });
  },
  setSaved: () => {
    cancelFade();
    set({ state: 'saved' });
    fade = setTimeout(() => {
      fade = null;
      if (get().state === 'saved') set({ state: null });
    }, SAVED_MARK_MS);
  },
  reset: () => {
    cancelFade();
    if (get().state !== null) set({ state: null });
  },
}));
