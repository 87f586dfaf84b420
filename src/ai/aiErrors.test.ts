import { describe, expect, it } from 'vitest';
import { AiUsageLimitError, buildUsageLimitError, detectUsageLimit } from './aiErrors';

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const FUTURE_S = Math.floor(NOW / 1000) + 3600;

describe('detectUsageLimit', () => {
  it.each([
    ['Claude usage limit reached', null],
    ['RATE LIMIT exceeded', null],
    ['5-hour limit reached', null],
    ['Quota exhausted', null],
    ['your credits exhausted', null],
    ['You are out of credits', null],
    ['本月用量已達上限', null],
    [`Claude AI usage limit reached| ${FUTURE_S}`, FUTURE_S * 1000],
    [`usage limit reached|${FUTURE_S * 1000}`, FUTURE_S * 1000],
    // Digits past the thirteenth are not read.
    [`usage limit|${FUTURE_S * 1000}99`, FUTURE_S * 1000],
    [`usage limit reached|${Math.floor(NOW / 1000) - 60}`, null],
    ['usage limit reached|123456789', null],
  ])('%s', (text, resetMs) => {
    const error = detectUsageLimit(text, NOW);
    expect(error).toBeInstanceOf(AiUsageLimitError);
    expect(error?.name).toBe('AiUsageLimitError');
    expect(error?.resetsAt?.getTime() ?? null).toBe(resetMs);
  });

  it('finds nothing without a marker, even with a stamp', () => {
    expect(detectUsageLimit(`server busy|${FUTURE_S}`, NOW)).toBeNull();
  });
});

describe('the usage-limit sentence', () => {
  it('names the reset moment in local time without a year', () => {
    const at = new Date(2026, 2, 5, 7, 4);
    expect(buildUsageLimitError(at).message).toBe(
      'AI 額度已達上限,約 3/5 07:04 重置。這是訂閱或 API 的用量限制,不是故障,晚點再問即可。',
    );
  });

  it('says it resets later when the moment is unknown', () => {
    expect(buildUsageLimitError().message).toBe(
      'AI 額度已達上限,稍後會自動重置。這是訂閱或 API 的用量限制,不是故障,晚點再問即可。',
    );
  });
});
