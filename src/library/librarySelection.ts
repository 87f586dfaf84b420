import { create } from 'zustand';

export interface LibrarySelectionState {
  /** In insertion order. */
  readonly selectedIds: ReadonlySet<string>;
  readonly anchorId: string | null;
  toggle(id: string): void;
  /** Left out, the anchor stays; given (null included), it replaces the anchor. */
  set(ids: Iterable<string>, anchorId?: string | null): void;
  clear(): void;
  /** Drops ids whose card is gone, so counts never include deleted cards. */
  keepOnly(exists: (id: string) => boolean): void;
}

export const useLibrarySelection = create<LibrarySelectionState>()((set) => ({
  selectedIds: new Set(),
  anchorId: null,
  toggle: (id) =>
    set((s) => {
      const selectedIds = new Set(s.selectedIds);
      if (!selectedIds.delete(id)) selectedIds.add(id);
      return { selectedIds, anchorId: id };
    }),
  set: (ids, ...anchor) =>
    set((s) => ({ selectedIds: new Set(ids), anchorId: anchor.length > 0 ? (anchor[0] ?? null) : s.anchorId })),
  clear: () => set((s) => (s.selectedIds.size === 0 ? s : { selectedIds: new Set(), anchorId: null })),
  keepOnly: (exists) =>
    set((s) => {
      const kept = [...s.selectedIds].filter(exists);
      return kept.length === s.selectedIds.size ? s : { selectedIds: new Set(kept) };
    }),
}));
