export { canvasSelectColor, installAccent, useAccentStore } from './accentStore';
export { type CardMenuState, useCardMenuStore } from './cardMenuStore';
export { useDiskWriteStore, type WriteFailure } from './diskWriteStore';
export {
  activeEditorCardId,
  flushActiveEditor,
  insertIntoActiveEditor,
  registerActiveEditorFlush,
  registerActiveEditorInsert,
  unregisterActiveEditorFlush,
  unregisterActiveEditorInsert,
  useEditingStore,
} from './editingStore';
export { holdHeightFit, holdHeightFits, takeHeldHeightFits } from './heightFitHold';
export { FULL_CARD_ZOOM_DEFAULT, FULL_CARD_ZOOM_OPTIONS, SOURCE_PANE_MAX_H, type WheelMode } from './keptPrefs';
export { useLinkSelection } from './linkSelection';
export { useNewCardFlash } from './newCardFlash';
export { SAVED_MARK_MS, useSaveStateStore } from './saveStateStore';
export { useSelectionStore } from './selectionStore';
export { installTheme, systemColor, type ThemePref, useThemeStore } from './themeStore';
export {
  installSourcePaneHeight,
  type LeftPanelTab,
  type SettingsTab,
  type SidebarTab,
  type UiState,
  useUiStore,
} from './uiStore';
export { useCardZOrderStore } from './zOrderStore';
