import { create } from 'zustand';

export interface SelectionState {
  readonly selectedIds: ReadonlySet<string>;
  toggle(id: string): void;
  set(ids: Iterable<string>): void;
  /** Takes `ids` itself as the selection, without a copy: the caller must not change it afterwards. */
  adopt(ids: ReadonlySet<string>): void;
  clear(): void;
}

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

export const useSelectionStore = create<SelectionState>()((set) => ({
  selectedIds: new Set(),
  toggle: (id) =>
    set((s) => {
      const selectedIds = new Set(s.selectedIds);
      if (!selectedIds.delete(id)) selectedIds.add(id);
      return { selectedIds };
    }),
  set: (ids) =>
    set((s) => {
      const selectedIds = new Set(ids);
      return sameSet(selectedIds, s.selectedIds) ? s : { selectedIds };
    }),
  adopt: (ids) => set((s) => (sameSet(ids, s.selectedIds) ? s : { selectedIds: ids })),
  clear: () => set((s) => (s.selectedIds.size === 0 ? s : { selectedIds: new Set() })),
}));
