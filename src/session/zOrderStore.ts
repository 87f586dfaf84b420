import { create } from 'zustand';

export interface CardZOrderState {
  /** Card id to stacking number; a card without an entry stacks at 0, higher numbers draw above. */
  readonly order: ReadonlyMap<string, number>;
  readonly counter: number;
  bringToFront(cardId: string): void;
  reset(): void;
}

export const useCardZOrderStore = create<CardZOrderState>()((set) => ({
  order: new Map(),
  counter: 0,
  bringToFront: (cardId) =>
    set((s) => {
      const counter = s.counter + 1;
      return { counter, order: new Map(s.order).set(cardId, counter) };
    }),
  reset: () => set((s) => (s.order.size === 0 && s.counter === 0 ? s : { order: new Map(), counter: 0 })),
}));
