import { create } from 'zustand';
import { flushActiveEditor } from './editingStore';
import { readKeptPrefs, readLocalStorage, writeKeptPrefLater, type KeptPrefs, type WheelMode } from './keptPrefs';

export type SidebarTab = 'backlinks' | 'outgoing' | 'tags';
export type LeftPanelTab = 'tags' | 'library';
export type SettingsTab = 'guide' | 'appearance' | 'ai' | 'data' | 'shortcuts';

export interface UiState extends KeptPrefs {
  sidebarOpen: boolean;
  sidebarTab: SidebarTab;
  selectedTag: string | null;
  askAiCardId: string | null;
  askAiMultiIds: string[] | null;
  fullscreenCardId: string | null;
  leftPanelOpen: boolean;
  leftPanelTab: LeftPanelTab;
  tagFilter: string | null;
  importOpen: boolean;
  /** Null while the settings dialog is closed. */
  settingsTab: SettingsTab | null;
  aiPanelOpen: boolean;

  toggleSidebar: () => void;
  setSidebarOpen: (open: boolean) => void;
  setSidebarTab: (tab: SidebarTab) => void;
  /** A tag also opens the right sidebar on its tags tab; null only clears the tag. */
  setSelectedTag: (tag: string | null) => void;
  setAskAiCardId: (id: string | null) => void;
  setAskAiMultiIds: (ids: string[] | null) => void;
  setFullscreenCardId: (id: string | null) => void;
  setLeftPanelOpen: (open: boolean) => void;
  setLeftPanelTab: (tab: LeftPanelTab) => void;
  setTagFilter: (tag: string | null) => void;
  setImportOpen: (open: boolean) => void;
  setSettingsTab: (tab: SettingsTab | null) => void;
  setAiPanelOpen: (open: boolean) => void;
  toggleAiPanel: () => void;
  /** The kept values are not clamped here; callers offer or clamp valid values. */
  setLeftSidebarWidth: (px: number) => void;
  setAiPanelWidth: (px: number) => void;
  setWheelMode: (mode: WheelMode) => void;
  setFullCardZoom: (zoom: number) => void;
}

export const useUiStore = create<UiState>()((set) => {
  const keep = <K extends 'leftSidebarWidth' | 'aiPanelWidth' | 'wheelMode' | 'fullCardZoom'>(
    name: K,
    value: UiState[K],
  ) => {
    set({ [name]: value } as Pick<UiState, K>);
    writeKeptPrefLater(name, value);
  };
  return {
    ...readKeptPrefs(readLocalStorage),
    sidebarOpen: false,
    sidebarTab: 'backlinks',
    selectedTag: null,
    askAiCardId: null,
    askAiMultiIds: null,
    fullscreenCardId: null,
    leftPanelOpen: false,
    leftPanelTab: 'tags',
    tagFilter: null,
    importOpen: false,
    settingsTab: null,
    aiPanelOpen: false,

    toggleSidebar: () => set((s) => ({ sidebarOpen: !s.sidebarOpen })),
    setSidebarOpen: (sidebarOpen) => set({ sidebarOpen }),
    setSidebarTab: (sidebarTab) => set({ sidebarTab }),
    setSelectedTag: (tag) =>
      set(tag === null ? { selectedTag: null } : { selectedTag: tag, sidebarTab: 'tags', sidebarOpen: true }),
    setAskAiCardId: (id) => set(id === null ? { askAiCardId: null } : { askAiCardId: id, askAiMultiIds: null }),
    setAskAiMultiIds: (ids) => set(ids === null ? { askAiMultiIds: null } : { askAiMultiIds: ids, askAiCardId: null }),
    setFullscreenCardId: (fullscreenCardId) => {
      // The open editor's text must reach the card store before its view is swapped.
      flushActiveEditor();
      set({ fullscreenCardId });
    },
    setLeftPanelOpen: (leftPanelOpen) => set({ leftPanelOpen }),
    setLeftPanelTab: (leftPanelTab) => set({ leftPanelTab }),
    setTagFilter: (tagFilter) => set({ tagFilter }),
    setImportOpen: (importOpen) => set({ importOpen }),
    setSettingsTab: (settingsTab) => set({ settingsTab }),
    setAiPanelOpen: (aiPanelOpen) => set({ aiPanelOpen }),
    toggleAiPanel: () => set((s) => ({ aiPanelOpen: !s.aiPanelOpen })),
    setLeftSidebarWidth: (px) => keep('leftSidebarWidth', px),
    setAiPanelWidth: (px) => keep('aiPanelWidth', px),
    setWheelMode: (mode) => keep('wheelMode', mode),
    setFullCardZoom: (zoom) => keep('fullCardZoom', zoom),
  };
});

/** Publishes the kept source pane height, on which the card layout falls back where a card has none of its own. */
export function installSourcePaneHeight(): void {
  document.documentElement.style.setProperty('--vl-source-h', `${useUiStore.getState().sourcePaneH}px`);
}
