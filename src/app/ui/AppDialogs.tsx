import { useEffect, useRef } from 'react';
import { useDialogStore, type ConfirmRequest, type Toast } from '../../lib';
import './AppDialogs.css';

/** Rendered once, after every panel and menu: the newest confirmation and the toast stack. */
export function AppDialogs() {
  const confirms = useDialogStore((s) => s.confirms);
  const toasts = useDialogStore((s) => s.toasts);
  const shown = confirms.at(-1);
  return (
    <>
      {shown && <ConfirmDialog key={shown.id} request={shown} />}
      <div className="vellora-toast-stack">
        {toasts.map((toast) => (
          <ToastView key={toast.id} toast={toast} />
        ))}
      </div>
    </>
  );
}

function ConfirmDialog({ request }: { request: ConfirmRequest }) {
  const confirmButton = useRef<HTMLButtonElement>(null);
  const answer = (value: boolean) => useDialogStore.getState()._resolveConfirm(request.id, value);

  useEffect(() => {
    confirmButton.current?.focus();
    // Capture on the window runs before any other handler, so the key answers this dialog only.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' && event.key !== 'Enter') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      useDialogStore.getState()._resolveConfirm(request.id, event.key === 'Enter');
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [request.id]);

  return (
    <div className="vellora-confirm-overlay" onPointerDown={() => answer(false)}>
      <div
        className="vellora-confirm-box"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={`vellora-confirm-title-${request.id}`}
        onPointerDown={(event) => event.stopPropagation()}
      >
        <div className="vellora-confirm-title" id={`vellora-confirm-title-${request.id}`}>
          {request.title}
        </div>
        <div className="vellora-confirm-message">{request.message}</div>
        <div className="vellora-confirm-actions">
          <button type="button" onClick={() => answer(false)}>
            {request.cancelLabel}
          </button>
          <button
            type="button"
            ref={confirmButton}
            className={request.danger ? 'is-danger' : 'is-primary'}
            onClick={() => answer(true)}
          >
            {request.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}

function ToastView({ toast }: { toast: Toast }) {
  const dismiss = () => useDialogStore.getState()._dismissToast(toast.id);
  const className = `vellora-toast is-${toast.kind}${toast.action ? ' has-action' : ''}`;
  return (
    <div className={className} role="status" onClick={dismiss}>
      <span className="vellora-toast-msg">{toast.message}</span>
      {toast.action && (
        <button
          type="button"
          className="vellora-toast-action"
          onClick={(event) => {
            event.stopPropagation();
            toast.action?.onClick();
            dismiss();
          }}
        >
          {toast.action.label}
        </button>
      )}
    </div>
  );
}
