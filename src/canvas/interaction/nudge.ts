// Nudging the selection with the arrow keys: a quick run of nudges on one set of cards is one undo step.

import { pushHistory, type PlacementMove } from '../../history';
import { useCardStore } from '../../store';
import { useSelectionStore } from '../../session';

export const COALESCE_MS = 400;

interface NudgeRun {
  readonly ids: ReadonlySet<string>;
  readonly from: ReadonlyMap<string, { x: number; y: number }>;
  timer: ReturnType<typeof setTimeout>;
}

let run: NudgeRun | null = null;

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  return a.size === b.size && [...a].every((id) => b.has(id));
}

/** Ends a pending run at once and records it; nothing when no card ended up elsewhere. */
export function flushNudgeHistory(): void {
  if (!run) return;
  const ended = run;
  run = null;
  clearTimeout(ended.timer);
  const { placements } = useCardStore.getState();
  const cards: PlacementMove[] = [];
  for (const [id, from] of ended.from) {
    const p = placements.get(id);
    if (p && (p.x !== from.x || p.y !== from.y)) cards.push({ id, fromX: from.x, fromY: from.y, toX: p.x, toY: p.y });
  }
  if (cards.length > 0) pushHistory({ kind: 'movePlacements', cards });
}

export function nudgeSelection(dx: number, dy: number): void {
  const selected = useSelectionStore.getState().selectedIds;
  if (selected.size === 0 || (dx === 0 && dy === 0)) return;
  if (run && !sameSet(run.ids, selected)) flushNudgeHistory();
  if (!run) {
    const { placements } = useCardStore.getState();
    const from = new Map<string, { x: number; y: number }>();
    for (const id of selected) {
      const p = placements.get(id);
      if (p) from.set(id, { x: p.x, y: p.y });
    }
    run = { ids: new Set(selected), from, timer: setTimeout(flushNudgeHistory, COALESCE_MS) };
  } else {
    clearTimeout(run.timer);
    run.timer = setTimeout(flushNudgeHistory, COALESCE_MS);
  }
  useCardStore.getState().batchMove([...selected], dx, dy);
}
