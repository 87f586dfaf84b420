import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createScheduledWriter } from './scheduledWriter';

describe('scheduled writer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('turns a burst of changes into one write, a delay after the first', async () => {
    const writtenAt: number[] = [];
    const writer = createScheduledWriter(50, async () => void writtenAt.push(Date.now()));
    const start = Date.now();
    const calls = [];
    for (let i = 0; i < 10; i++) {
      calls.push(writer.schedule());
      await vi.advanceTimersByTimeAsync(1);
    }
    await vi.runAllTimersAsync();
    await Promise.all(calls);
    expect(writtenAt).toEqual([start + 50]);
    expect(new Set(calls).size).toBe(1);
  });

  it('writes again when a change arrives during the write, before the round settles', async () => {
    let value = 0;
    const written: number[] = [];
    let release!: () => void;
    const writer = createScheduledWriter(50, async () => {
      const snapshot = value;
      if (written.length === 0) await new Promise<void>((resolve) => (release = resolve));
      written.push(snapshot);
    });
    value = 1;
    const first = writer.schedule();
    await vi.advanceTimersByTimeAsync(50);
    value = 2;
    const late = writer.schedule();
    expect(late).toBe(first);
    release();
    await first;
    expect(written).toEqual([1, 2]);
  });

  it('fails the round for everyone who joined, and the next change starts a new round', async () => {
    let fail = true;
    let writes = 0;
    const writer = createScheduledWriter(50, async () => {
      writes += 1;
      if (fail) throw new Error('rename failed');
    });
    const outcomes = Promise.allSettled([writer.schedule(), writer.schedule(), writer.flushPending()]);
    await vi.runAllTimersAsync();
    expect((await outcomes).map((o) => o.status)).toEqual(['rejected', 'rejected', 'rejected']);
    fail = false;
    const retry = writer.schedule();
    await vi.runAllTimersAsync();
    await expect(retry).resolves.toBeUndefined();
    expect(writes).toBe(2);
  });

  it('lets flushPending wait for the pending round without hurrying it', async () => {
    const writer = createScheduledWriter(50, async () => {});
    await expect(writer.flushPending()).resolves.toBeUndefined();
    const start = Date.now();
    void writer.schedule();
    const flushed = writer.flushPending().then(() => Date.now() - start);
    await vi.runAllTimersAsync();
    expect(await flushed).toBe(50);
  });
});
