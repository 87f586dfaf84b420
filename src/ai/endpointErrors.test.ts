import { describe, expect, it } from 'vitest';
import { resetMomentOf } from './endpointErrors';

describe('the reset moment of a 429 answer', () => {
  const now = Date.parse('2030-05-06T07:08:00Z');
  it.each([
    ['seconds to wait', { 'retry-after': '30' }, '2030-05-06T07:08:30Z'],
    ['a date', { 'retry-after': 'Mon, 06 May 2030 08:00:00 GMT' }, '2030-05-06T08:00:00Z'],
    [
      'durations: the later limit wins',
      { 'x-ratelimit-reset-requests': '20ms', 'x-ratelimit-reset-tokens': '6m0s' },
      '2030-05-06T07:14:00Z',
    ],
    ['a moment in seconds since the epoch', { 'x-ratelimit-reset': String(now / 1000 + 90) }, '2030-05-06T07:09:30Z'],
    ['a moment in milliseconds since the epoch', { 'x-ratelimit-reset': String(now + 1500) }, '2030-05-06T07:08:02Z'],
    ['a moment gone by', { 'x-ratelimit-reset': String(now / 1000 - 5) }, null],
    ['no header it knows', { 'x-other': '5' }, null],
    ['a value it cannot read', { 'retry-after': 'soon' }, null],
  ])('%s', (_name, headers, expected) => {
    const moment = resetMomentOf(new Headers(headers), now);
    expect(moment && moment.toISOString().replace('.000', '')).toBe(expected);
  });
});
