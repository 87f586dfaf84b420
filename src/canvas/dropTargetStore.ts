import { create } from 'zustand';

export interface DropTargetState {
  /** The section under the dragged card, or null. */
  readonly sectionId: string | null;
  set(id: string | null): void;
}

export const useDropTarget = create<DropTargetState>()((set) => ({
  sectionId: null,
  set: (id) => set((s) => (s.sectionId === id ? s : { sectionId: id })),
}));
