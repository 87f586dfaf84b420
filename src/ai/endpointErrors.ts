// How an OpenAI-compatible endpoint's failures are worded: the endpoint's own short reason inside a
// sentence that tells the user what to do. Raw bodies (a proxy's HTML page, a JSON error document)
// never reach the user as they were sent.
import { cutUnits } from '../lib';

const REASON_UNITS = 200;

export const BASE_URL_HINT = '請確認 Base URL 指向 OpenAI 相容的 API(通常以 /v1 結尾)';

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ' };

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name.startsWith('#x') || name.startsWith('#X'))
      return String.fromCodePoint(parseInt(name.slice(2), 16) || 0xfffd);
    if (name.startsWith('#')) return String.fromCodePoint(Number(name.slice(1)) || 0xfffd);
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

const oneLine = (text: string) => text.replace(/\s+/g, ' ').trim();

/** What a body that is not the expected JSON or stream was, for a sentence: "{body},讀不出…". */
export function unexpectedBody(text: string, contentType: string | null): string {
  if (text.trim() === '') return '端點的回答是空的';
  if (looksLikeHtml(text, contentType)) return `端點回了${webPage(text)},不是 API 的回答`;
  return `端點的回答不是 JSON(開頭是「${firstLine(text, 80)}」)`;
}

function looksLikeHtml(body: string, contentType: string | null): boolean {
  return /html/i.test(contentType ?? '') || /^\s*<(!doctype|html|head|body|\?xml|title|h1|div|p)\b/i.test(body);
}

/** "網頁「title」" with the page's title or first heading as plain text, else "一個網頁". */
function webPage(html: string): string {
  const found = /<title[^>]*>([\s\S]*?)<\/title>/i.exec(html) ?? /<h1[^>]*>([\s\S]*?)<\/h1>/i.exec(html);
  const title = found ? oneLine(decodeEntities((found[1] ?? '').replace(/<[^>]*>/g, ' '))) : '';
  return title === '' ? '一個網頁' : `網頁「${cutUnits(title, 80)}」`;
}

/** The first line of a text that holds more than blanks, on one line and cut to max units. */
function firstLine(text: string, max: number): string {
  return cutUnits(oneLine(text.split('\n').find((line) => line.trim() !== '') ?? ''), max);
}

/** The usual message of a JSON error document: error.message, error, message or detail. */
function jsonMessage(body: string): string | null {
  let doc: unknown;
  try {
    doc = JSON.parse(body);
  } catch {
    return null;
  }
  if (typeof doc !== 'object' || doc === null) return null;
  const { error, message, detail } = doc as { error?: unknown; message?: unknown; detail?: unknown };
  const inner = typeof error === 'object' && error !== null ? (error as { message?: unknown }).message : error;
  for (const candidate of [inner, message, detail]) {
    if (typeof candidate === 'string' && candidate.trim() !== '') return candidate;
  }
  return null;
}

/**
 * The endpoint's own short reason for a failed answer: the message of a JSON error, the title of a
 * web page, the first line of plain text, else the status text. One line, cut to 200 units.
 */
export function serverReason(body: string, contentType: string | null, statusText: string): string {
  const own = looksLikeHtml(body, contentType) ? webPage(body) : firstLine(jsonMessage(body) ?? body, REASON_UNITS);
  const reason = own === '' ? statusText.trim() : own;
  return reason === '' ? '沒有說明' : reason;
}

/** What the user can do about a status, as a sentence after the endpoint's reason. */
function statusAdvice(status: number): string {
  if (status === 401) return 'API Key 被拒絕,請到「設定 → AI 供應商」檢查 API Key。';
  if (status === 403) return '端點拒絕了這個請求,請到「設定 → AI 供應商」檢查 API Key 與它的權限。';
  if (status === 404) return `找不到這個位址或模型:${BASE_URL_HINT},並檢查模型名稱。`;
  if (status === 429) return '請求太頻繁或額度用完了,請稍等再試。';
  if (status >= 500) return '端點的伺服器出錯了,不是這台電腦的問題,請稍後再試。';
  return '請檢查「設定 → AI 供應商」的 Base URL、API Key 與模型名稱。';
}

/** "{head}{reason}。{advice}", the reason being the endpoint's own and the advice the status's. */
export function statusFailure(head: string, status: number, reason: string, advice = statusAdvice(status)): string {
  const stop = /[。.!!??]$/.test(reason) ? '' : '。';
  return `${head}${reason}${stop}${advice}`;
}

// OpenAI writes waits as Go durations ("1s", "6m0s", "20ms"); others give seconds or a date.
const DURATION_PART = /(\d+(?:\.\d+)?)(ms|h|m|s)/g;
const UNIT_MS: Record<string, number> = { ms: 1, s: 1000, m: 60_000, h: 3_600_000 };

function waitMs(value: string, now: number): number | null {
  const text = value.trim();
  if (/^\d+(\.\d+)?$/.test(text)) {
    const n = Number(text);
    // Large numbers are moments since the epoch (seconds or milliseconds), small ones seconds to wait.
    if (n >= 1e12) return n - now;
    if (n >= 1e9) return n * 1000 - now;
    return n * 1000;
  }
  if (/^(\d+(\.\d+)?(ms|h|m|s))+$/.test(text)) {
    let total = 0;
    for (const [, amount, unit] of text.matchAll(DURATION_PART)) total += Number(amount) * (UNIT_MS[unit ?? 's'] ?? 0);
    return total;
  }
  const date = Date.parse(text);
  return Number.isNaN(date) ? null : date - now;
}

const RESET_HEADERS = ['retry-after', 'x-ratelimit-reset-requests', 'x-ratelimit-reset-tokens', 'x-ratelimit-reset'];

/** The moment a 429 answer says its limit resets, or null when its headers give none in the future. */
export function resetMomentOf(headers: Headers, now = Date.now()): Date | null {
  let latest: number | null = null;
  for (const name of RESET_HEADERS) {
    const value = headers.get(name);
    const wait = value === null ? null : waitMs(value, now);
    if (wait !== null && wait > 0 && (latest === null || wait > latest)) latest = wait;
  }
  return latest === null ? null : new Date(now + Math.ceil(latest / 1000) * 1000);
}
