import type { Toast } from '../../persistence';

export interface CloseRequest {
  preventDefault(): void;
}

export interface CloseGuardDeps {
  isDesktop: () => boolean;
  /** Listens for close requests of this window; answers the unlisten. */
  onCloseRequested: (handler: (request: CloseRequest) => void) => Promise<() => void>;
  destroyWindow: () => Promise<void>;
  flushActiveEditor: () => void;
  /** True when everything reached the disk. */
  flushNow: () => Promise<boolean>;
  flushIndexNow: () => Promise<void>;
  flushEmbeddingsNow: () => Promise<void>;
  toast: Toast;
}

const FLUSH_FAILED_TOAST =
  '關窗前沒能把修改寫進磁碟,視窗先不關,畫面上的內容都還在。確認資料夾可以寫入後再關一次;再按一次關閉就會直接關掉。';

/** Writes everything pending before the window goes away; answers the uninstall. */
export function installCloseGuard(deps: CloseGuardDeps): () => void {
  let closing = false;
  let flushFailedOnce = false;
  let uninstalled = false;
  let unlisten: (() => void) | null = null;

  const onUnload = () => {
    deps.flushActiveEditor();
    void deps.flushNow();
  };
  globalThis.addEventListener?.('beforeunload', onUnload);

  async function flushEverything(): Promise<boolean> {
    let ok = true;
    const steps: Array<() => unknown> = [
      deps.flushActiveEditor,
      async () => {
        if (!(await deps.flushNow())) throw new Error('autosave flush failed');
      },
      deps.flushIndexNow,
      deps.flushEmbeddingsNow,
    ];
    for (const step of steps) {
      try {
        await step();
      } catch (error) {
        ok = false;
        console.error('[closeGuard] 關窗 flush 失敗', error);
      }
    }
    return ok;
  }

  async function onCloseRequested(request: CloseRequest): Promise<void> {
    request.preventDefault();
    if (closing) return;
    closing = true;
    const flushed = await flushEverything();
    // One failed flush keeps the window open so nothing is lost silently; asking again closes anyway.
    if (!flushed && !flushFailedOnce) {
      flushFailedOnce = true;
      closing = false;
      deps.toast(FLUSH_FAILED_TOAST, 'error');
      return;
    }
    try {
      await deps.destroyWindow();
    } catch (error) {
      closing = false;
      console.error('[closeGuard] destroy 失敗,已重設 closing 讓關窗可重試', error);
    }
  }

  if (deps.isDesktop()) {
    void deps
      .onCloseRequested((request) => void onCloseRequested(request))
      .then((stop) => {
        if (uninstalled) stop();
        else unlisten = stop;
      })
      .catch((error: unknown) => console.error('[closeGuard] 無法監聽關窗', error));
  }

  return () => {
    uninstalled = true;
    globalThis.removeEventListener?.('beforeunload', onUnload);
    unlisten?.();
    unlisten = null;
  };
}
