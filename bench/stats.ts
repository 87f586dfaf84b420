import { itemAt } from '../src/lib/items';

/** The middle of the values (the upper middle of an even count); throws when there are none. */
export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return itemAt(sorted, values.length >> 1);
}

/** The value at quantile q (0 to 1) of values sorted ascending. */
export function quantile(sorted: readonly number[], q: number): number {
  return itemAt(sorted, Math.min(sorted.length - 1, Math.floor(q * sorted.length)));
}

/** Times calls by name: `timed` runs one and keeps its milliseconds; `samples` holds them, in call order, by name. */
export function createTimings() {
  const samples = new Map<string, number[]>();
  function timed<T>(name: string, run: () => T): T {
    const start = performance.now();
    const result = run();
    const list = samples.get(name) ?? [];
    list.push(performance.now() - start);
    samples.set(name, list);
    return result;
  }
  return { samples, timed };
}
