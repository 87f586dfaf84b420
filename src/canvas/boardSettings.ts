import { create } from 'zustand';

/** What the board needs of the interface state; the page root keeps it in step with its own store. */
export interface BoardSettings {
  /** Zoom from which cards show their full content. */
  readonly fullCardZoom: number;
  /** Source pane height of a card that has none of its own. */
  readonly sourcePaneH: number;
  readonly tagFilter: string | null;
  /** Width of the open left panel, where the free area starts. */
  readonly leftInset: number;
  /** Widths of the other open panels over the board. */
  readonly rightInset: number;
}

export const DEFAULT_BOARD_SETTINGS: BoardSettings = {
  fullCardZoom: 0.5,
  sourcePaneH: 360,
  tagFilter: null,
  leftInset: 0,
  rightInset: 0,
};

export const useBoardSettings = create<BoardSettings>()(() => DEFAULT_BOARD_SETTINGS);
