import { create } from 'zustand';

export interface LinkSelectionState {
  readonly selectedLinkId: string | null;
  select(id: string | null): void;
}

export const useLinkSelection = create<LinkSelectionState>()((set) => ({
  selectedLinkId: null,
  select: (id) => set((s) => (s.selectedLinkId === id ? s : { selectedLinkId: id })),
}));
