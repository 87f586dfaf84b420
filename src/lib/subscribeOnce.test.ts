import { describe, expect, it, vi } from 'vitest';
import { subscribeOnce } from './subscribeOnce';

describe('subscribeOnce', () => {
  it('subscribes once while running, and again after its stop; a stale stop leaves the new one running', () => {
    const unsubscribes = [vi.fn(), vi.fn()];
    const subscribe = vi.fn(() => unsubscribes[subscribe.mock.calls.length - 1]!);
    const start = subscribeOnce(subscribe);
    const first = start();
    expect(start()).toBe(first);
    expect(subscribe).toHaveBeenCalledOnce();
    first();
    expect(unsubscribes[0]).toHaveBeenCalledOnce();
    const second = start();
    expect(second).not.toBe(first);
    first();
    expect(start()).toBe(second);
    expect(subscribe).toHaveBeenCalledTimes(2);
    expect(unsubscribes[1]).not.toHaveBeenCalled();
  });
});
