// Keeps the board's settings in step with the interface store for the page's life.
import { useBoardSettings, type BoardSettings } from '../canvas/boardSettings';
import { useUiStore, type UiState } from '../store/uiStore';

/** The right information sidebar floats over the board's right edge. */
export const SIDEBAR_WIDTH = 320;

export function boardSettingsOf(ui: UiState): BoardSettings {
  return {
    fullCardZoom: ui.fullCardZoom,
    sourcePaneH: ui.sourcePaneH,
    tagFilter: ui.tagFilter,
    leftInset: ui.leftPanelOpen ? ui.leftSidebarWidth : 0,
    rightInset: (ui.sidebarOpen ? SIDEBAR_WIDTH : 0) + (ui.aiPanelOpen ? ui.aiPanelWidth : 0),
  };
}

function follow(ui: UiState): void {
  const next = boardSettingsOf(ui);
  const current = useBoardSettings.getState();
  const keys = Object.keys(next) as (keyof BoardSettings)[];
  if (keys.some((key) => current[key] !== next[key])) useBoardSettings.setState(next);
}

follow(useUiStore.getState());
useUiStore.subscribe(follow);
