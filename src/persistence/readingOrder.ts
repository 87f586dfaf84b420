// The order in which a reader takes in boxes on the board (a recursive XY-cut), and an order of keys
// along their directed edges that falls back on that reading order to break every tie.
import type { Box } from '../store';

export interface OrderBox extends Box {
  readonly id: string;
}

/** An empty band must be strictly wider than this to cut a group. */
export const MIN_GAP = 24;
/** Below this depth the cut gives up and falls back to row-major order. */
export const MAX_DEPTH = 32;

/** Row-major: top edge, then left edge; equal corners keep their incoming order (the sort is stable). */
function flat(boxes: readonly OrderBox[]): string[] {
  return [...boxes].sort((a, b) => a.y - b.y || a.x - b.x).map((box) => box.id);
}

interface Gap {
  width: number;
  /** The furthest end reached before the gap: boxes ending at or before it go first. */
  cut: number;
}

/** The widest empty band along one axis; of equal bands the first wins. */
export function widestGap(spans: ReadonlyArray<readonly [number, number]>): Gap | null {
  const sorted = [...spans].sort((a, b) => a[0] - b[0]);
  const first = sorted[0];
  if (!first) return null;
  let reach = first[1];
  let best: Gap | null = null;
  for (const [start, end] of sorted.slice(1)) {
    const gap = start - reach;
    if (gap > MIN_GAP && (best === null || gap > best.width)) best = { width: gap, cut: reach };
    if (end > reach) reach = end;
  }
  return best;
}

function order(boxes: readonly OrderBox[], depth: number): string[] {
  if (boxes.length <= 1) return boxes.map((box) => box.id);
  if (depth >= MAX_DEPTH) return flat(boxes);
  const columns = widestGap(boxes.map((b) => [b.x, b.x + b.width] as const));
  const rows = widestGap(boxes.map((b) => [b.y, b.y + b.height] as const));
  if (!columns && !rows) return flat(boxes);
  const byRows = rows !== null && (columns === null || rows.width >= columns.width);
  const cut = byRows ? rows.cut : columns!.cut;
  const before = (b: OrderBox) => (byRows ? b.y + b.height : b.x + b.width) <= cut;
  return [
    ...order(boxes.filter(before), depth + 1),
    ...order(
      boxes.filter((b) => !before(b)),
      depth + 1,
    ),
  ];
}

/** Box ids in reading order. */
export function readingOrder(boxes: readonly OrderBox[]): string[] {
  return order(boxes, 0);
}

/** Each box's position in the reading order. */
export function readingRank(boxes: readonly OrderBox[]): Map<string, number> {
  return new Map(readingOrder(boxes).map((id, rank) => [id, rank]));
}

export interface Edge {
  readonly from: string;
  readonly to: string;
}

/**
 * Keys along their edges: depth-first from every root in reading order, then from the best-scoring
 * key left on a cycle, then the unlinked keys. The walk keeps its own stack, so a long chain of
 * links cannot overflow the call stack.
 */
export function orderByEdges(keys: readonly string[], edges: readonly Edge[], boxes: readonly OrderBox[]): string[] {
  const rank = readingRank(boxes);
  const rankOf = (key: string) => rank.get(key) ?? Number.MAX_SAFE_INTEGER;
  const byRank = (a: string, b: string) => rankOf(a) - rankOf(b);
  const known = new Set(keys);
  const targets = new Map<string, Set<string>>();
  const inDegree = new Map<string, number>();
  for (const { from, to } of edges) {
    if (from === to || !known.has(from) || !known.has(to)) continue;
    const out = targets.get(from) ?? new Set<string>();
    if (out.has(to)) continue;
    out.add(to);
    targets.set(from, out);
    inDegree.set(to, (inDegree.get(to) ?? 0) + 1);
  }
  const outDegree = (key: string) => targets.get(key)?.size ?? 0;
  const inDeg = (key: string) => inDegree.get(key) ?? 0;
  const linked = [...new Set(keys)].filter((key) => outDegree(key) + inDeg(key) > 0).sort(byRank);
  const sortedTargets = new Map([...targets].map(([key, out]) => [key, [...out].sort(byRank)]));

  const emitted = new Set<string>();
  const result: string[] = [];
  const walk = (start: string) => {
    emitted.add(start);
    result.push(start);
    const stack: Array<{ targets: readonly string[]; next: number }> = [
      { targets: sortedTargets.get(start) ?? [], next: 0 },
    ];
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]!;
      const target = frame.targets[frame.next++];
      if (target === undefined) {
        stack.pop();
      } else if (!emitted.has(target)) {
        emitted.add(target);
        result.push(target);
        stack.push({ targets: sortedTargets.get(target) ?? [], next: 0 });
      }
    }
  };

  for (const key of linked) if (inDeg(key) === 0 && !emitted.has(key)) walk(key);
  for (;;) {
    let best: string | undefined;
    for (const key of linked) {
      if (emitted.has(key)) continue;
      if (best === undefined || outDegree(key) - inDeg(key) > outDegree(best) - inDeg(best)) best = key;
    }
    if (best === undefined) break;
    walk(best);
  }
  const unlinked = [...new Set(keys)].filter((key) => !emitted.has(key)).sort(byRank);
  return [...result, ...unlinked];
}
