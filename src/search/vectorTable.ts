// Vectors of one width kept row after row in one buffer, so scoring them all walks memory in order
// instead of hopping between thousands of small arrays.

/** Vectors by id, in the order ids were first set; setting an id again keeps its place. */
export class VectorTable {
  private data: Float32Array;
  private readonly ids: string[] = [];
  private readonly slots = new Map<string, number>();

  constructor(readonly dims: number) {
    this.data = new Float32Array(dims * 256);
  }

  get size(): number {
    return this.ids.length;
  }

  has(id: string): boolean {
    return this.slots.has(id);
  }

  keys(): IterableIterator<string> {
    return this.slots.keys();
  }

  /** A copy of the id's vector. */
  get(id: string): Float32Array | undefined {
    const slot = this.slots.get(id);
    return slot === undefined ? undefined : this.data.slice(slot * this.dims, (slot + 1) * this.dims);
  }

  set(id: string, vec: Float32Array): void {
    if (vec.length !== this.dims) throw new RangeError(`vector of ${vec.length} values, not ${this.dims}`);
    let slot = this.slots.get(id);
    if (slot === undefined) {
      slot = this.ids.length;
      if ((slot + 1) * this.dims > this.data.length) {
        const grown = new Float32Array(this.data.length * 2);
        grown.set(this.data);
        this.data = grown;
      }
      this.ids.push(id);
      this.slots.set(id, slot);
    }
    this.data.set(vec, slot * this.dims);
  }

  /** Removes the ids' rows; the rest close up in their order. */
  delete(gone: Iterable<string>): void {
    const drop = new Set([...gone].filter((id) => this.slots.has(id)));
    if (drop.size === 0) return;
    const kept = this.ids.filter((id) => !drop.has(id));
    for (const [slot, id] of kept.entries()) {
      const from = this.slots.get(id)!;
      if (from !== slot) this.data.copyWithin(slot * this.dims, from * this.dims, (from + 1) * this.dims);
      this.slots.set(id, slot);
    }
    for (const id of drop) this.slots.delete(id);
    this.ids.length = 0;
    this.ids.push(...kept);
  }

  clear(): void {
    this.ids.length = 0;
    this.slots.clear();
  }

  idAt(slot: number): string {
    const id = this.ids[slot];
    if (id === undefined) throw new RangeError(`no row ${slot} of ${this.ids.length}`);
    return id;
  }

  /** The dot product of the query with every row, in row order. */
  scores(query: Float32Array): Float64Array {
    const { data, dims } = this;
    if (query.length !== dims) throw new RangeError(`query of ${query.length} values, not ${dims}`);
    const out = new Float64Array(this.ids.length);
    // Four sums side by side keep the processor's multipliers busy; the tail takes what is left.
    const body = dims - (dims % 4);
    for (let slot = 0, at = 0; slot < out.length; slot++, at += dims) {
      let s0 = 0;
      let s1 = 0;
      let s2 = 0;
      let s3 = 0;
      let i = 0;
      for (; i < body; i += 4) {
        s0 += query[i]! * data[at + i]!;
        s1 += query[i + 1]! * data[at + i + 1]!;
        s2 += query[i + 2]! * data[at + i + 2]!;
        s3 += query[i + 3]! * data[at + i + 3]!;
      }
      for (; i < dims; i++) s0 += query[i]! * data[at + i]!;
      out[slot] = s0 + s1 + s2 + s3;
    }
    return out;
  }
}
