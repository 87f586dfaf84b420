import { create } from 'zustand';

export interface HoverTitleState {
  /** The painted card whose title is shown, or null. */
  readonly id: string | null;
  /** Board pixels of the pointer. */
  readonly x: number;
  readonly y: number;
  set(id: string | null, x?: number, y?: number): void;
}

export const useHoverTitle = create<HoverTitleState>()((set) => ({
  id: null,
  x: 0,
  y: 0,
  set: (id, x = 0, y = 0) =>
    set((s) => {
      if (id === null) return s.id === null ? s : { id: null };
      return s.id === id && s.x === x && s.y === y ? s : { id, x, y };
    }),
}));
