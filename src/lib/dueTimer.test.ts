import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { dueTimer } from './dueTimer';

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => vi.useRealTimers());

it('fires once, a delay after the last call; a shorter delay pulls it in; a cancel stops it', () => {
  const fire = vi.fn();
  const timer = dueTimer(fire);
  for (let frame = 0; frame < 100; frame++) {
    timer.after(200);
    vi.advanceTimersByTime(16);
  }
  vi.advanceTimersByTime(183);
  expect(fire).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(fire).toHaveBeenCalledTimes(1);
  expect(timer.pending).toBe(false);

  timer.after(5_000);
  vi.advanceTimersByTime(100);
  timer.after(1_000);
  vi.advanceTimersByTime(1_000);
  expect(fire).toHaveBeenCalledTimes(2);

  timer.after(200);
  timer.cancel();
  vi.runAllTimers();
  expect(fire).toHaveBeenCalledTimes(2);
});
