// The notice the persistence code shows the user; the page passes its toast service in.

export type ToastKind = 'info' | 'success' | 'error';

export interface ToastOptions {
  action?: { label: string; onClick: () => void };
  durationMs?: number;
}

export type Toast = (message: string, kind?: ToastKind, options?: ToastOptions) => void;
