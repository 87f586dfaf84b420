export { useUiStore, type UiState, type SidebarTab, type LeftPanelTab, type SettingsTab } from './uiStore';
export { FULL_CARD_ZOOM_DEFAULT, FULL_CARD_ZOOM_OPTIONS, SOURCE_PANE_MAX_H, type WheelMode } from './keptPrefs';
export {
  useDialogStore,
  appToast,
  appConfirm,
  type Toast,
  type ToastKind,
  type ToastAction,
  type ToastOptions,
  type ConfirmRequest,
  type ConfirmOptions,
} from './dialogStore';
export { failMessage } from './failMessage';
export { AppDialogs } from './AppDialogs';
