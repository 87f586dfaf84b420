import { create } from 'zustand';

export type ToastKind = 'info' | 'success' | 'error';

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  id: number;
  message: string;
  kind: ToastKind;
  action?: ToastAction;
}

export interface ConfirmRequest {
  id: number;
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string;
  danger: boolean;
  resolve: (answer: boolean) => void;
}

interface DialogState {
  /** In request order; only the newest is shown. */
  confirms: ConfirmRequest[];
  /** In request order; all are shown, oldest on top. */
  toasts: Toast[];
  _pushConfirm: (request: ConfirmRequest) => void;
  _resolveConfirm: (id: number, answer: boolean) => void;
  _pushToast: (toast: Toast) => void;
  _dismissToast: (id: number) => void;
}

export const useDialogStore = create<DialogState>()((set, get) => ({
  confirms: [],
  toasts: [],
  _pushConfirm: (request) => set((s) => ({ confirms: [...s.confirms, request] })),
  _resolveConfirm: (id, answer) => {
    const request = get().confirms.find((c) => c.id === id);
    // A second answer to the same request finds nothing and changes nothing.
    if (!request) return;
    set((s) => ({ confirms: s.confirms.filter((c) => c !== request) }));
    request.resolve(answer);
  },
  _pushToast: (toast) => set((s) => ({ toasts: [...s.toasts, toast] })),
  _dismissToast: (id) => {
    if (get().toasts.some((t) => t.id === id)) set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) }));
  },
}));

// One counter numbers toasts and confirmations alike for the life of the page.
let lastId = 0;
const nextId = () => ++lastId;

export const TOAST_MS = 3_500;
export const TOAST_WITH_ACTION_MS = 6_000;

export interface ToastOptions {
  action?: ToastAction;
  durationMs?: number;
}

export function appToast(message: string, kind: ToastKind = 'info', opts: ToastOptions = {}): void {
  const id = nextId();
  useDialogStore.getState()._pushToast({ id, message, kind, ...(opts.action ? { action: opts.action } : {}) });
  const duration = opts.durationMs ?? (opts.action ? TOAST_WITH_ACTION_MS : TOAST_MS);
  setTimeout(() => useDialogStore.getState()._dismissToast(id), duration);
}

/** A toast that stays until the returned function takes it away, or the user clicks it away. */
export function appStickyToast(message: string, kind: ToastKind = 'error'): () => void {
  const id = nextId();
  useDialogStore.getState()._pushToast({ id, message, kind });
  return () => useDialogStore.getState()._dismissToast(id);
}

export interface ConfirmOptions {
  title?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

/** Resolves true when the user confirms and false when they cancel; never rejects. */
export function appConfirm(message: string, opts: ConfirmOptions = {}): Promise<boolean> {
  return new Promise((resolve) => {
    useDialogStore.getState()._pushConfirm({
      id: nextId(),
      title: opts.title ?? '請確認',
      message,
      confirmLabel: opts.confirmLabel ?? '確定',
      cancelLabel: opts.cancelLabel ?? '取消',
      danger: opts.danger ?? false,
      resolve,
    });
  });
}
