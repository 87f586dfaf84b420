import { Map as HashMap, OrderedMap } from 'immutable';

const REMOVED: unique symbol = Symbol('removed');

/**
 * A read-only map snapshot whose changed copies share structure with it. Copying a 10,000-entry Map on
 * every action costs milliseconds; a changed copy of this one costs microseconds, while subscribers
 * still compare snapshots and records by identity.
 */
export class SnapshotMap<K, V> implements ReadonlyMap<K, V> {
  /**
   * @param step the snapshot this one was made from and the keys set or deleted on the way, so that a
   *   follower of successive snapshots need not compare all entries. Only the parent's inner map is kept,
   *   never the parent itself, so snapshots do not chain up their whole history. `written` holds what that
   *   step set (or removed) in a plain map: the entries just changed are the ones read most right after
   *   (a drag writes and then reads the same cards every frame), and a plain map answers them far faster
   *   than a walk of the shared tree.
   */
  private constructor(
    private readonly inner: HashMap<K, V>,
    private readonly step?: {
      readonly from: HashMap<K, V>;
      readonly keys: readonly K[];
      readonly written: ReadonlyMap<K, V | typeof REMOVED>;
    },
  ) {}

  /** Iterates in insertion order; a changed entry keeps its place, a re-added one goes to the end. */
  static ordered<K, V>(entries: Iterable<readonly [K, V]> = []): SnapshotMap<K, V> {
    return new SnapshotMap(
      OrderedMap<K, V>().withMutations((m) => {
        for (const [k, v] of entries) m.set(k, v);
      }),
    );
  }

  /** Iteration order unspecified; faster to build and change. */
  static unordered<K, V>(entries: Iterable<readonly [K, V]> = []): SnapshotMap<K, V> {
    return new SnapshotMap(
      HashMap<K, V>().withMutations((m) => {
        for (const [k, v] of entries) m.set(k, v);
      }),
    );
  }

  get size(): number {
    return this.inner.size;
  }

  get(key: K): V | undefined {
    const written = this.step?.written.get(key);
    if (written === undefined) return this.inner.get(key);
    return written === REMOVED ? undefined : written;
  }

  has(key: K): boolean {
    const written = this.step?.written.get(key);
    if (written === undefined) return this.inner.has(key);
    return written !== REMOVED;
  }

  forEach(callback: (value: V, key: K, map: ReadonlyMap<K, V>) => void, thisArg?: unknown): void {
    // The inner map's own walk is several times faster than its iterators; a callback returning false
    // would stop it early, so its result is dropped.
    this.inner.forEach((v, k) => {
      callback.call(thisArg, v, k, this);
    });
  }

  keys(): MapIterator<K> {
    return this.inner.keys() as unknown as MapIterator<K>;
  }

  values(): MapIterator<V> {
    return this.inner.values() as unknown as MapIterator<V>;
  }

  entries(): MapIterator<[K, V]> {
    return this.inner.entries() as unknown as MapIterator<[K, V]>;
  }

  [Symbol.iterator](): MapIterator<[K, V]> {
    return this.entries();
  }

  get [Symbol.toStringTag](): string {
    return 'SnapshotMap';
  }

  /** The same snapshot when the value is already there, else a changed copy. */
  set(key: K, value: V): SnapshotMap<K, V> {
    return this.wrap(this.inner.set(key, value), [key], new Map([[key, value]]));
  }

  delete(key: K): SnapshotMap<K, V> {
    return this.wrap(this.inner.delete(key), [key], new Map([[key, REMOVED]]));
  }

  /** Several changes in one copy; the same snapshot when they change nothing. */
  batch(change: (draft: Draft<K, V>) => void): SnapshotMap<K, V> {
    const keys: K[] = [];
    const written = new Map<K, V | typeof REMOVED>();
    // The draft is this snapshot plus what the change has written so far, so reads need not walk the tree.
    const read = (key: K): V | undefined => {
      const value = written.get(key);
      if (value === undefined) return this.get(key);
      return value === REMOVED ? undefined : value;
    };
    const next = this.inner.withMutations((m) => {
      change({
        get: read,
        has: (key) => (written.has(key) ? written.get(key) !== REMOVED : this.has(key)),
        set: (key, value) => (keys.push(key), written.set(key, value), m.set(key, value)),
        delete: (key) => (keys.push(key), written.set(key, REMOVED), m.delete(key)),
      });
    });
    return this.wrap(next, keys, written);
  }

  /**
   * The keys whose entries may differ from those of `earlier` (each changed key at least once, perhaps
   * some unchanged ones too), when this snapshot was made from `earlier` in one step; null otherwise.
   */
  changedKeysSince(earlier: ReadonlyMap<K, V>): readonly K[] | null {
    if (earlier === this) return [];
    if (!(earlier instanceof SnapshotMap) || !this.step || this.step.from !== earlier.inner) return null;
    return this.step.keys;
  }

  private wrap(
    next: HashMap<K, V>,
    keys: readonly K[],
    written: ReadonlyMap<K, V | typeof REMOVED>,
  ): SnapshotMap<K, V> {
    return next === this.inner ? this : new SnapshotMap(next, { from: this.inner, keys, written });
  }
}

export interface Draft<K, V> {
  get(key: K): V | undefined;
  has(key: K): boolean;
  set(key: K, value: V): unknown;
  delete(key: K): unknown;
}
