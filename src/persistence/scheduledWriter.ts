import { sleep } from './atomicWrite';

export interface ScheduledWriter {
  /** Joins the pending round (or starts one); settles once every change scheduled so far is written. */
  schedule(): Promise<void>;
  /** Waits for the pending round, if any, without hurrying it. */
  flushPending(): Promise<void>;
}

/**
 * Gathers many small changes into whole-file writes. The delay counts from a round's first change,
 * and the write operation reads memory when it runs, so one write carries every change so far.
 */
export function createScheduledWriter(delayMs: number, write: () => Promise<void>): ScheduledWriter {
  let pending: Promise<void> | null = null;
  let changeCount = 0;
  let writtenCount = 0;

  async function runRound(): Promise<void> {
    await sleep(delayMs);
    try {
      do {
        const noted = changeCount;
        await write();
        writtenCount = noted;
      } while (writtenCount !== changeCount);
    } finally {
      pending = null;
    }
  }

  return {
    schedule() {
      changeCount += 1;
      pending ??= runRound();
      return pending;
    },
    flushPending() {
      return pending ?? Promise.resolve();
    },
  };
}
