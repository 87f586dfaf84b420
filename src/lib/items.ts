/**
 * The item at an index the caller's own bounds keep in range. Throws instead of handing on
 * undefined, so a broken bound fails where it happens.
 */
export function itemAt<T>(items: ArrayLike<T>, index: number): T {
  const item = items[index];
  if (item === undefined) throw new RangeError(`no item at ${index} of ${items.length}`);
  return item;
}
