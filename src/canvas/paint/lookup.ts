/**
 * A look-up into a store snapshot that remembers what it found for as long as the snapshot lives: a
 * paint reads the same few hundred entries again every frame while the camera moves.
 */
const memos = new WeakMap<object, Map<unknown, unknown>>();

export function lookupIn<K, V>(map: ReadonlyMap<K, V>): (key: K) => V | undefined {
  let memo = memos.get(map) as Map<K, V | undefined> | undefined;
  if (!memo) memos.set(map, (memo = new Map()));
  const known = memo;
  return (key) => {
    if (known.has(key)) return known.get(key);
    const value = map.get(key);
    known.set(key, value);
    return value;
  };
}
