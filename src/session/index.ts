export { type SelectionState, useSelectionStore } from './selectionStore';
export {
  activeEditorCardId,
  type EditingState,
  flushActiveEditor,
  insertIntoActiveEditor,
  registerActiveEditorFlush,
  registerActiveEditorInsert,
  type ScreenPoint,
  unregisterActiveEditorFlush,
  unregisterActiveEditorInsert,
  useEditingStore,
} from './editingStore';
export { type CardZOrderState, useCardZOrderStore } from './zOrderStore';
export { FLASH_MS, type NewCardFlashState, useNewCardFlash } from './newCardFlash';
export { type LinkSelectionState, useLinkSelection } from './linkSelection';
export { holdHeightFit, holdHeightFits, takeHeldHeightFits } from './heightFitHold';
export {
  installSourcePaneHeight,
  useUiStore,
  type UiState,
  type SidebarTab,
  type LeftPanelTab,
  type SettingsTab,
} from './uiStore';
export { FULL_CARD_ZOOM_DEFAULT, FULL_CARD_ZOOM_OPTIONS, SOURCE_PANE_MAX_H, type WheelMode } from './keptPrefs';
