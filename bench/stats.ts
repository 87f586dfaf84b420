import { itemAt } from '../src/lib/items';

/** The middle of the values (the upper middle of an even count); throws when there are none. */
export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return itemAt(sorted, values.length >> 1);
}
