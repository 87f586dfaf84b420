import { create } from 'zustand';

/** The card context menu: for which card it is open and at which client point. */
export interface CardMenuState {
  readonly cardId: string | null;
  readonly x: number;
  readonly y: number;
  open(cardId: string, x: number, y: number): void;
  close(): void;
}

export const useCardMenuStore = create<CardMenuState>()((set) => ({
  cardId: null,
  x: 0,
  y: 0,
  open: (cardId, x, y) => set({ cardId, x, y }),
  close: () => set((s) => (s.cardId === null ? s : { cardId: null })),
}));
