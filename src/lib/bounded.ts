// Many independent asynchronous steps with a bounded number under way: host calls for thousands of
// files run far faster side by side, but all at once would flood the bridge.

/**
 * Runs `step` for every item with at most `limit` under way, started in list order; answers the
 * results in list order. The first failure stops new starts and rejects once the started ones end.
 */
export async function mapBounded<T, R>(
  items: readonly T[],
  limit: number,
  step: (item: T, index: number) => Promise<R>,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  let failed = false;
  let failure: unknown;
  const worker = async () => {
    while (!failed && next < items.length) {
      const index = next++;
      try {
        results[index] = await step(items[index]!, index);
      } catch (error) {
        if (!failed) failure = error;
        failed = true;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  if (failed) throw failure;
  return results;
}
