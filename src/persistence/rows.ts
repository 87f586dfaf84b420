/**
 * Rows replace the row with the same key in place or are added at the end; deleted keys go.
 * Returns a new list.
 */
export function mergeRows<T>(
  list: readonly T[],
  rows: readonly T[],
  deletedKeys: readonly string[],
  keyOf: (row: T) => string,
): T[] {
  const next = list.slice();
  if (rows.length > 0) {
    const position = new Map(next.map((row, i) => [keyOf(row), i]));
    for (const row of rows) {
      const key = keyOf(row);
      const at = position.get(key);
      if (at === undefined) {
        position.set(key, next.length);
        next.push(row);
      } else {
        next[at] = row;
      }
    }
  }
  if (deletedKeys.length === 0) return next;
  const deleted = new Set(deletedKeys);
  return next.filter((row) => !deleted.has(keyOf(row)));
}
