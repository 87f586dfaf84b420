// Toasts, confirmations and the sentence for a failed operation: low enough for every layer to use.
export {
  useDialogStore,
  appToast,
  appStickyToast,
  appConfirm,
  type Toast,
  type ToastKind,
  type ToastAction,
  type ToastOptions,
  type ConfirmRequest,
  type ConfirmOptions,
} from './dialogStore';
export { failMessage } from './failMessage';
