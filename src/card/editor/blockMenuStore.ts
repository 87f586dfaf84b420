import { create } from 'zustand';

export interface BlockMenuState {
  readonly element: HTMLElement | null;
  readonly x: number;
  readonly y: number;
  open(element: HTMLElement, x: number, y: number): void;
  close(): void;
}

/** The block action menu: one for the page, as one editor is open at a time. */
export const useBlockMenu = create<BlockMenuState>()((set, get) => ({
  element: null,
  x: 0,
  y: 0,
  open: (element, x, y) => set({ element, x, y }),
  close: () => {
    if (get().element) set({ element: null });
  },
}));

/** The block wrappers of the open editor, in document order. */
export function topLevelWraps(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>('[data-card-editor] .vellora-block-wrap')).filter(
    (el) => !el.parentElement?.closest('.vellora-block-wrap'),
  );
}
