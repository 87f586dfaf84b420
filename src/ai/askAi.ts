// The one door of every AI request: picks the chosen engine, passes the answer on as it streams and
// stops an engine that has gone silent, so no caller waits forever.
import { getAiSettings } from './aiSettings';
import { askClaude, askCodex, CANCELLED, type OnChunk } from './cliBridge';
import { askOpenAi } from './openaiBridge';

/** The longest a request may go without passing on any answer text. */
export const INACTIVITY_MS = 180_000;

export const TIMED_OUT = `AI 超過 ${INACTIVITY_MS / 1000} 秒沒有任何回應,已中止(可能是額度用盡、CLI 卡在登入,或端點無回應)`;

export interface AskAiOptions {
  signal?: AbortSignal;
}

function engineFor(provider: string) {
  if (provider === 'openai') return askOpenAi;
  if (provider === 'codex-cli') return askCodex;
  return askClaude;
}

/** Resolves to the whole answer, trimmed; fails with the sentence to show. */
export async function askAi(prompt: string, onChunk?: OnChunk, opts: AskAiOptions = {}): Promise<string> {
  const internal = new AbortController();
  let timedOut = false;
  let running = true;
  let watchdog: ReturnType<typeof setTimeout> | undefined;
  const restartWatchdog = () => {
    clearTimeout(watchdog);
    watchdog = setTimeout(() => {
      timedOut = true;
      internal.abort();
    }, INACTIVITY_MS);
  };
  const callerAbort = () => internal.abort();

  restartWatchdog();
  opts.signal?.addEventListener('abort', callerAbort, { once: true });
  // A piece that arrives after the request settled (a tool between cancel and exit) is dropped.
  const piece = (text: string) => {
    if (!running) return;
    restartWatchdog();
    onChunk?.(text);
  };
  try {
    return await engineFor(getAiSettings().provider)(prompt, piece, internal.signal);
  } catch (error) {
    if (!internal.signal.aborted) throw error;
    throw new Error(timedOut ? TIMED_OUT : CANCELLED, { cause: error });
  } finally {
    running = false;
    clearTimeout(watchdog);
    opts.signal?.removeEventListener('abort', callerAbort);
  }
}
