import { create } from 'zustand';

export const FLASH_MS = 1000;

export interface NewCardFlashState {
  readonly ids: ReadonlySet<string>;
  flash(ids: Iterable<string>): void;
  done(id: string): void;
}

export const useNewCardFlash = create<NewCardFlashState>()((set, get) => ({
  ids: new Set(),
  flash: (ids) => {
    const list = [...ids];
    if (list.length === 0) return;
    set((s) => {
      const next = new Set(s.ids);
      for (const id of list) next.add(id);
      return next.size === s.ids.size ? s : { ids: next };
    });
    setTimeout(() => {
      for (const id of list) get().done(id);
    }, FLASH_MS);
  },
  done: (id) =>
    set((s) => {
      if (!s.ids.has(id)) return s;
      const ids = new Set(s.ids);
      ids.delete(id);
      return { ids };
    }),
}));
