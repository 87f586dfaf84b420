import { expect, it } from 'vitest';
import { mapBounded } from './bounded';

/** A step whose calls finish only when the test lets them, recording how many run at once. */
function gatedStep() {
  const gates: Array<() => void> = [];
  let running = 0;
  let most = 0;
  const step = async (n: number) => {
    running++;
    most = Math.max(most, running);
    await new Promise<void>((resolve) => gates.push(resolve));
    running--;
    if (n === 13) throw new Error('step 13 failed');
    return n * 2;
  };
  const release = async () => {
    while (gates.length > 0) {
      gates.shift()!();
      await new Promise((r) => setTimeout(r, 0));
    }
  };
  return { step, release, most: () => most };
}

it('keeps at most the limit under way and answers in list order', async () => {
  const { step, release, most } = gatedStep();
  const done = mapBounded([5, 1, 4, 2, 3, 9, 8], 3, step);
  await release();
  expect(await done).toEqual([10, 2, 8, 4, 6, 18, 16]);
  expect(most()).toBe(3);
});

it('starts nothing new after a failure and rejects with it', async () => {
  const started: number[] = [];
  const { step, release } = gatedStep();
  const done = mapBounded([13, 1, 2, 3, 4, 5], 2, (n) => (started.push(n), step(n)));
  const settled = done.catch((error: Error) => error.message);
  await release();
  expect(await settled).toBe('step 13 failed');
  expect(started.length).toBeLessThan(6);
});
