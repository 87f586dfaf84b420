// The OpenAI-compatible endpoint: a streamed chat completion, the model list and a connection test.
// Inside the desktop host every request goes through the host's HTTP client, which reaches only
// https addresses and plain http on this machine.
import { isDesktopHost } from '../platform';
import { asError, buildUsageLimitError } from './aiErrors';
import { getAiSettings } from './aiSettings';
import type { OnChunk } from './cliBridge';
import { BASE_URL_HINT, resetMomentOf, serverReason, statusFailure, unexpectedBody } from './endpointErrors';

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

export const OPENAI_TEST_PROMPT = '請只回覆兩個字:「成功」';
export const ABORTED = '已中止';
export const NO_BASE_URL = '尚未填 Base URL';
export const EMPTY_BODY = `端點回應成功,但沒有送回任何內容:${BASE_URL_HINT}。`;
export const UNFINISHED = '端點的回答沒有正常結束(連線中斷,沒有收到結束標記),上面的內容可能不完整,請再問一次。';
export const CONNECTION_LOST = '與端點的連線在回答途中斷了';
export const NOTHING_STREAMED = '端點的回答沒有正常結束(連線中斷,沒有收到任何文字),請再問一次。';

const KIB = 1024;
const MIB = 1024 * KIB;
/** Most of an error body that is read; an endpoint may send one without end. */
const ERROR_BODY_BYTES = 64 * KIB;
const LINE_LIMIT = MIB;
const ANSWER_LIMIT = 4 * MIB;
const MODEL_LIST_BYTES = 8 * MIB;

/** The host's client inside the desktop host, loaded on first use; the browser's fetch elsewhere. */
export function pickFetch(): FetchLike {
  if (!isDesktopHost()) return (input, init) => globalThis.fetch(input, init);
  // The client stays out of the first bundle: through the platform's index it would load with it.
  // eslint-disable-next-line tavik/folder-entry
  return async (input, init) => (await import('../platform/http')).hostFetch(input, init);
}

const HAN = /\p{Script=Han}/u;

/** The client's reason without the host client's own "request to {url} failed: " lead. */
const clientReason = (error: unknown) => asError(error).message.replace(/^request to \S+ failed: /, '');

/** One read of an answer's body; a connection lost on the way is said as such, a cancellation passes. */
async function readOrLost(reader: ReadableStreamDefaultReader<Uint8Array>, signal?: AbortSignal) {
  try {
    return await reader.read();
  } catch (error) {
    if (signal?.aborted) throw error;
    throw new Error(`${CONNECTION_LOST}(${clientReason(error)}),收到的內容可能不完整,請再問一次。`, { cause: error });
  }
}

/**
 * Sends a request through the chosen client. A request that reaches no answer (no connection, a
 * refused port, an unknown name) fails with a sentence naming the endpoint and the client's own
 * reason; a cancellation and a refusal already in the user's language pass unchanged.
 */
export async function sendRequest(url: string, init: RequestInit): Promise<Response> {
  try {
    return await pickFetch()(url, init);
  } catch (error) {
    if (init.signal?.aborted || HAN.test(asError(error).message)) throw error;
    const reason = clientReason(error);
    throw new Error(`連不上端點 ${new URL(url).host}:${reason}。請檢查網路連線與 Base URL。`, { cause: error });
  }
}

/** A rejection may carry any value (an aborted signal's reason among them): callers get Errors. */
async function withErrors<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw asError(error);
  }
}

/** The base address without its trailing slashes, or a failure when nothing but blanks is left. */
function endpointUrl(base: string, path: string): string {
  if (base.trim() === '') throw new Error(NO_BASE_URL);
  return base.replace(/\/+$/, '') + path;
}

export const chatUrl = (base: string) => endpointUrl(base, '/chat/completions');
export const modelsUrl = (base: string) => endpointUrl(base, '/models');
export const transcriptionUrl = (base: string) => endpointUrl(base, '/audio/transcriptions');

/** Reads at most maxBytes of the body as UTF-8 and lets go of the rest; tells whether it overflowed. */
export async function readCapped(response: Response, maxBytes: number): Promise<{ text: string; overflow: boolean }> {
  const reader = response.body?.getReader();
  if (!reader) return { text: '', overflow: false };
  const decoder = new TextDecoder();
  let text = '';
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return { text: text + decoder.decode(), overflow: false };
    size += value.byteLength;
    if (size > maxBytes) {
      text += decoder.decode(value.subarray(0, value.byteLength - (size - maxBytes)), { stream: true });
      void reader.cancel().catch(() => {});
      return { text: text + decoder.decode(), overflow: true };
    }
    text += decoder.decode(value, { stream: true });
  }
}

/** The sentence for an answer outside the 200 range, with the endpoint's own reason in it. */
async function statusError(lead: string, response: Response): Promise<Error> {
  const body = await readCapped(response, ERROR_BODY_BYTES).then(
    (read) => read.text,
    () => '',
  );
  const reason = serverReason(body, response.headers.get('content-type'), response.statusText);
  return new Error(statusFailure(`${lead} ${response.status}:`, response.status, reason));
}

/** The text piece of one "data:" payload, and whether it says the answer is complete. */
function deltaOf(payload: string): { content: string | null; finished: boolean } {
  let event: unknown;
  try {
    event = JSON.parse(payload);
  } catch {
    return { content: null, finished: false };
  }
  const choices = (event as { choices?: unknown } | null)?.choices;
  const first: unknown = Array.isArray(choices) ? choices[0] : undefined;
  const choice = first as { delta?: { content?: unknown }; finish_reason?: unknown } | undefined;
  const content = choice?.delta?.content;
  return {
    content: typeof content === 'string' && content !== '' ? content : null,
    finished: typeof choice?.finish_reason === 'string' && choice.finish_reason !== '',
  };
}

/**
 * What a 200 answer without a single "data:" line was. One JSON document (an endpoint that does not
 * stream) is an empty answer, unless it reports an error; anything else fails with what it was.
 */
function unstreamedAnswer(head: string, contentType: string | null): Error | null {
  if (head.trim() === '') return new Error(EMPTY_BODY);
  let doc: unknown;
  try {
    doc = JSON.parse(head);
  } catch {
    const what = unexpectedBody(head, contentType);
    return new Error(`${what}:${BASE_URL_HINT},也看看代理伺服器或防火牆是否擋下了請求。`);
  }
  const reportsError = typeof doc === 'object' && doc !== null && 'error' in doc;
  return reportsError ? new Error(`端點回報錯誤:${serverReason(head, 'application/json', '')}`) : null;
}

export function askOpenAi(prompt: string, onChunk?: OnChunk, signal?: AbortSignal): Promise<string> {
  return withErrors(() => chatCompletion(prompt, onChunk, signal));
}

async function chatCompletion(prompt: string, onChunk?: OnChunk, signal?: AbortSignal): Promise<string> {
  const settings = getAiSettings();
  const key = settings.openaiApiKey.trim();
  const model = settings.openaiModel.trim();
  if (key === '') throw new Error('尚未填 API Key(設定 → AI 供應商)');
  if (model === '') throw new Error('尚未填模型名稱(設定 → AI 供應商)');
  // An empty base would make a relative address and carry the key to the page's own origin.
  const url = chatUrl(settings.openaiBaseUrl);

  const response = await sendRequest(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
    body: JSON.stringify({ model, messages: [{ role: 'user', content: prompt }], stream: true }),
    signal,
  });
  if (response.status === 429) {
    void response.body?.cancel().catch(() => {});
    throw buildUsageLimitError(resetMomentOf(response.headers));
  }
  if (response.status < 200 || response.status > 299) throw await statusError('API 回應', response);

  const answer = await readEventStream(response, onChunk, signal);
  if (signal?.aborted) throw new Error(ABORTED);
  return answer.trim();
}

/** Most of an answer kept to tell what it was when it holds no "data:" line. */
const HEAD_UNITS = 16 * KIB;

/**
 * Reads server-sent events and gathers the content pieces; stops at "[DONE]". A body that ends
 * before "[DONE]" or a finish reason fails: the pieces already passed on stay with the caller.
 */
async function readEventStream(response: Response, onChunk?: OnChunk, signal?: AbortSignal): Promise<string> {
  const decoder = new TextDecoder();
  const reader = response.body?.getReader();
  let buffer = '';
  let answer = '';
  let head = '';
  let streamed = false;
  let finished = false;
  try {
    for (;;) {
      const { done, value } = reader ? await readOrLost(reader, signal) : { done: true, value: undefined };
      if (done) {
        if (!streamed) {
          const failure = unstreamedAnswer(head, response.headers.get('content-type'));
          if (failure) throw failure;
          return answer;
        }
        if (finished) return answer;
        throw new Error(answer.trim() === '' ? NOTHING_STREAMED : UNFINISHED);
      }
      const text = decoder.decode(value, { stream: true });
      if (!streamed && head.length < HEAD_UNITS) head += text;
      buffer += text;
      let start = 0;
      for (let end = buffer.indexOf('\n'); end !== -1; end = buffer.indexOf('\n', start)) {
        const line = buffer.slice(start, end).trim();
        start = end + 1;
        if (!line.startsWith('data:')) continue;
        streamed = true;
        const payload = line.slice(5).trim();
        if (payload === '[DONE]') return answer;
        const { content: piece, finished: last } = deltaOf(payload);
        if (last) finished = true;
        if (piece === null) continue;
        if (answer.length + piece.length > ANSWER_LIMIT) {
          throw new Error('端點的回答超過 4 MiB,已中止');
        }
        answer += piece;
        onChunk?.(piece);
      }
      buffer = buffer.slice(start);
      if (!streamed) head = head.slice(0, HEAD_UNITS);
      if (buffer.length > LINE_LIMIT) {
        throw new Error('端點送來的一行超過 1 MiB 仍沒有換行,已中止');
      }
    }
  } finally {
    void reader?.cancel().catch(() => {});
  }
}

/** Runs work under a fixed time limit; any failure after it has fired becomes the time-out sentence. */
async function withTimeLimit<T>(ms: number, timedOut: string, work: (signal: AbortSignal) => Promise<T>) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  try {
    return await work(controller.signal);
  } catch (error) {
    if (controller.signal.aborted) throw new Error(timedOut, { cause: error });
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

export function testOpenAiConnection(): Promise<string> {
  return withTimeLimit(30_000, '連線逾時(30 秒沒有回應)', async (signal) => {
    const answer = await askOpenAi(OPENAI_TEST_PROMPT, undefined, signal);
    return answer === '' ? '(連上了,但模型沒回內容)' : answer;
  });
}

interface ModelEntry {
  id: string;
  created: number | null;
}

function modelEntry(entry: unknown): ModelEntry | null {
  if (typeof entry === 'string') return { id: entry.trim(), created: null };
  if (typeof entry !== 'object' || entry === null) return null;
  const { id, created } = entry as { id?: unknown; created?: unknown };
  if (typeof id !== 'string') return null;
  return { id: id.trim(), created: typeof created === 'number' && Number.isFinite(created) ? created : null };
}

/** Model ids of a model-list answer: newest first, then those without a time, repeats dropped. */
export function modelIdsOf(answer: unknown): string[] {
  const data = (answer as { data?: unknown } | null)?.data;
  const list: unknown[] = Array.isArray(answer) ? answer : Array.isArray(data) ? data : [];
  const seen = new Set<string>();
  const entries: ModelEntry[] = [];
  for (const raw of list) {
    const entry = modelEntry(raw);
    if (!entry || entry.id === '' || seen.has(entry.id)) continue;
    seen.add(entry.id);
    entries.push(entry);
  }
  // Array sort is stable: equals keep the endpoint's order.
  entries.sort((a, b) => {
    if (a.created === b.created) return 0;
    if (a.created === null) return 1;
    if (b.created === null) return -1;
    return b.created - a.created;
  });
  return entries.map((entry) => entry.id);
}

/** The model list's JSON; anything else is said with what it was instead. */
function parseModelList(text: string, contentType: string | null): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`${unexpectedBody(text, contentType)},讀不出模型清單:${BASE_URL_HINT},或手動填型號。`);
  }
}

export async function fetchModelList(): Promise<string[]> {
  const settings = getAiSettings();
  const url = modelsUrl(settings.openaiBaseUrl);
  const key = settings.openaiApiKey.trim();
  return withTimeLimit(20_000, '抓取逾時(20 秒沒有回應)', (signal) =>
    withErrors(async () => {
      const headers: Record<string, string> = key === '' ? {} : { Authorization: `Bearer ${key}` };
      const response = await sendRequest(url, { method: 'GET', headers, signal });
      if (response.status < 200 || response.status > 299) throw await statusError('端點回應', response);
      const { text, overflow } = await readCapped(response, MODEL_LIST_BYTES);
      if (overflow) throw new Error('端點的模型清單超過 8 MiB,沒有讀取,請手動填型號');
      const ids = modelIdsOf(parseModelList(text, response.headers.get('content-type')));
      if (ids.length === 0) throw new Error('端點沒有回傳任何模型,請手動填型號');
      return ids;
    }),
  );
}
