// The few best of many scored items, kept as they are offered instead of sorting them all.

/** The best `limit` items offered, best first; an item tying one already kept goes after it, as a stable sort would. */
export class BestOf<T> {
  private readonly kept: { score: number; item: T }[] = [];

  constructor(private readonly limit: number) {}

  /** Whether an item of this score would be kept, so a caller can skip the work of making it. */
  admits(score: number): boolean {
    const last = this.kept[this.limit - 1];
    return this.limit > 0 && (!last || score > last.score);
  }

  offer(score: number, item: T): void {
    if (!this.admits(score)) return;
    let at = this.kept.length;
    while (at > 0 && this.kept[at - 1]!.score < score) at--;
    this.kept.splice(at, 0, { score, item });
    if (this.kept.length > this.limit) this.kept.pop();
  }

  items(): T[] {
    return this.kept.map(({ item }) => item);
  }
}
