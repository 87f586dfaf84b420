// How the AI features recognise a spent usage allowance and word it. Every other AI failure is a
// plain Error whose message is the sentence the user reads.

/** Texts that mark a spent allowance, matched anywhere without regard to case. */
export const LIMIT_MARKERS = [
  'usage limit',
  'rate limit',
  'limit reached',
  'quota',
  'credits exhausted',
  'out of credits',
  '用量已達上限',
] as const;

export class AiUsageLimitError extends Error {
  readonly resetsAt: Date | null;

  constructor(message: string, resetsAt: Date | null) {
    super(message);
    this.name = 'AiUsageLimitError';
    this.resetsAt = resetsAt;
  }
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Month/day hour:minute in local time, without a year. */
function resetTimeText(at: Date): string {
  return `${at.getMonth() + 1}/${at.getDate()} ${pad2(at.getHours())}:${pad2(at.getMinutes())}`;
}

export function buildUsageLimitError(resetsAt: Date | null = null): AiUsageLimitError {
  const when = resetsAt ? `,約 ${resetTimeText(resetsAt)} 重置` : ',稍後會自動重置';
  return new AiUsageLimitError(`AI 額度已達上限${when}。這是訂閱或 API 的用量限制,不是故障,晚點再問即可。`, resetsAt);
}

// Tools print the reset moment after a bar, as seconds or milliseconds since the epoch.
const RESET_STAMP = /\|\s*(\d{10,})/;

function resetMoment(text: string, now: number): Date | null {
  const digits = RESET_STAMP.exec(text)?.[1];
  if (digits === undefined) return null;
  const n = Number(digits.slice(0, 13));
  const ms = n < 1_000_000_000_000 ? n * 1000 : n;
  return ms > now ? new Date(ms) : null;
}

/** The usage-limit error a text reports, or null when it holds no marker. */
export function detectUsageLimit(text: string, now = Date.now()): AiUsageLimitError | null {
  const lower = text.toLowerCase();
  if (!LIMIT_MARKERS.some((marker) => lower.includes(marker))) return null;
  return buildUsageLimitError(resetMoment(text, now));
}

/** An Error for a rejection value, which may be anything (an aborted signal's reason among them). */
export function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}
