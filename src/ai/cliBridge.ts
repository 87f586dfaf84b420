// The page's side of the claude and codex command-line tools: one prompt per run, the answer
// streamed back on a channel of the run's own, a cancel that asks the host to kill the tool's tree.
import { isDesktopHost, askCliStream, cancelAskCli, type StreamEvent } from '../platform';
import { asError, detectUsageLimit, type AiUsageLimitError } from './aiErrors';
import { getAiSettings } from './aiSettings';
import { CODEX_SILENT_ERROR, codexReportedError, lastOutputLine, toolExitError } from './cliErrors';

export type CliProvider = 'claude' | 'codex';
export type OnChunk = (piece: string) => void;

export const CLI_PREAMBLE =
  '(系統指示:這是一次純文字問答,不是 agent 任務。不要嘗試使用任何工具或讀寫檔案,不要解釋執行過程,直接輸出回答內容。)\n\n';
export const AI_UNAVAILABLE_HINT = 'AI 功能只在桌面版提供,而且這台電腦要裝好 claude 或 codex 命令列工具';
export const CLI_TEST_PROMPT = '請只回覆兩個字:「成功」';
export const CANCELLED = '已取消';

/** Answers shorter than this that mention a usage limit are the tool's limit notice, not an answer. */
const SHORT_ANSWER = 300;

export function isAiAvailable(): boolean {
  return typeof window !== 'undefined' && isDesktopHost();
}

export interface CliSink {
  push(data: string): void;
  finish(): { text: string; error: string | null };
}

export function claudeSink(onChunk?: OnChunk): CliSink {
  let output = '';
  return {
    push(data) {
      output += data;
      onChunk?.(data);
    },
    finish: () => ({ text: output.trim(), error: null }),
  };
}

export type CodexEvent = { kind: 'message'; text: string } | { kind: 'error'; message: string } | null;

const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** One line of codex's JSON event stream, as far as the page reads it. */
export function parseCodexEvent(line: string): CodexEvent {
  let event: unknown;
  try {
    event = JSON.parse(line);
  } catch {
    return null;
  }
  if (!isObject(event)) return null;
  if (event.type === 'item.completed') {
    const item = event.item;
    return isObject(item) && item.type === 'agent_message' && nonEmptyText(item.text)
      ? { kind: 'message', text: item.text }
      : null;
  }
  if (event.type === 'turn.failed' || event.type === 'error') {
    const inner = isObject(event.error) && nonEmptyText(event.error.message) ? event.error.message : null;
    const message = inner ?? (nonEmptyText(event.message) ? event.message : CODEX_SILENT_ERROR);
    return { kind: 'error', message };
  }
  return null;
}

export function codexSink(onChunk?: OnChunk): CliSink {
  let pending = '';
  let answer = '';
  let error: string | null = null;
  const handle = (line: string) => {
    if (line.trim() === '') return;
    const event = parseCodexEvent(line);
    if (event?.kind === 'message') {
      answer += event.text;
      onChunk?.(event.text);
    } else if (event?.kind === 'error') {
      error = event.message;
    }
  };
  return {
    push(data) {
      const lines = (pending + data).split('\n');
      pending = lines.pop() ?? '';
      for (const line of lines) handle(line);
    },
    finish() {
      const last = pending;
      pending = '';
      handle(last);
      return { text: answer.trim(), error };
    },
  };
}

/** The usage-limit error when any of the texts reports one, else an error worded by primary alone. */
export function toCliError(primary: string, extra: string): Error | AiUsageLimitError {
  const joined = [primary, extra].filter((part) => part !== '').join('\n');
  return detectUsageLimit(joined) ?? new Error(primary);
}

export async function askCli(
  provider: CliProvider,
  prompt: string,
  onChunk?: OnChunk,
  signal?: AbortSignal,
): Promise<string> {
  if (!isAiAvailable()) throw new Error(AI_UNAVAILABLE_HINT);
  const reqId = crypto.randomUUID();
  const sink = provider === 'codex' ? codexSink(onChunk) : claudeSink(onChunk);
  const model = provider === 'codex' ? getAiSettings().codexModel.trim() || null : null;

  let settle!: { resolve: (text: string) => void; reject: (error: Error) => void };
  const result = new Promise<string>((resolve, reject) => {
    settle = { resolve, reject };
  });
  result.catch(() => {});

  const onEvent = (event: StreamEvent) => {
    if (event.kind === 'chunk') {
      sink.push(event.data);
    } else if (event.kind === 'done') {
      const { text, error } = sink.finish();
      const limit = text.length < SHORT_ANSWER ? detectUsageLimit(text) : null;
      if (error !== null) settle.reject(codexReportedError(error));
      else if (limit) settle.reject(limit);
      else settle.resolve(text);
    } else if (event.kind === 'exit') {
      const { text, error } = sink.finish();
      const outputLine = error ?? lastOutputLine(text);
      settle.reject(toolExitError({ tool: provider, code: event.exit_code, stderrLine: event.last_line, outputLine }));
    } else if (event.kind === 'error') {
      const { text, error } = sink.finish();
      const extra = [error ?? '', text].filter((part) => part !== '').join('\n');
      settle.reject(toCliError(event.message, extra));
    }
  };

  const onAbort = () => {
    void cancelAskCli(reqId).catch(() => {});
    settle.reject(new Error(CANCELLED));
  };
  signal?.addEventListener('abort', onAbort, { once: true });

  askCliStream({ provider, model, prompt: CLI_PREAMBLE + prompt, reqId, onEvent }).catch((error: unknown) =>
    settle.reject(asError(error)),
  );

  try {
    return await result;
  } finally {
    signal?.removeEventListener('abort', onAbort);
  }
}

export const askClaude = (prompt: string, onChunk?: OnChunk, signal?: AbortSignal) =>
  askCli('claude', prompt, onChunk, signal);
export const askCodex = (prompt: string, onChunk?: OnChunk, signal?: AbortSignal) =>
  askCli('codex', prompt, onChunk, signal);

export async function testCli(provider: CliProvider, timeoutMs: number): Promise<string> {
  if (!isAiAvailable()) throw new Error(AI_UNAVAILABLE_HINT);
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const answer = await askCli(provider, CLI_TEST_PROMPT, undefined, controller.signal);
    return answer === '' ? '(連上了,但沒回內容)' : answer;
  } catch (error) {
    if (!controller.signal.aborted) throw error;
    throw new Error(`連線逾時(${timeoutMs / 1000} 秒沒回應,可能是 ${provider} 沒安裝或卡在登入)`, { cause: error });
  } finally {
    clearTimeout(timer);
  }
}

export const testClaudeConnection = () => testCli('claude', 30_000);
export const testCodexConnection = () => testCli('codex', 60_000);
