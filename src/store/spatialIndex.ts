import RBush from 'rbush';
import { useCardStore } from './cardStore';
import { consumePlacementDelta } from './placementDelta';
import type { Bounds, Placement } from './types';

interface Entry extends Bounds {
  readonly cardId: string;
}

const tree = new RBush<Entry>();
const entries = new Map<string, Entry>();
let seen: ReadonlyMap<string, Placement> = new Map();

/** A row with a non-finite number has no box: it must not poison the tree or any query. */
function entryOf(p: Placement): Entry | null {
  const maxX = p.x + p.width;
  const maxY = p.y + p.height;
  if (![p.x, p.y, maxX, maxY].every(Number.isFinite)) return null;
  return { cardId: p.cardId, minX: p.x, minY: p.y, maxX, maxY };
}

function drop(cardId: string): void {
  const entry = entries.get(cardId);
  if (!entry) return;
  tree.remove(entry);
  entries.delete(cardId);
}

function replace(cardId: string, placement: Placement | undefined, batch: Entry[]): void {
  drop(cardId);
  const entry = placement && entryOf(placement);
  if (!entry) return;
  entries.set(cardId, entry);
  batch.push(entry);
}

function follow(next: ReadonlyMap<string, Placement>): void {
  const old = seen;
  seen = next;
  const added: Entry[] = [];
  const delta = consumePlacementDelta();
  if (delta) {
    // An id noted twice (by one action or by nested ones) must not be entered twice.
    for (const id of new Set(delta)) if (old.get(id) !== next.get(id)) replace(id, next.get(id), added);
  } else if (next.size === 0) {
    tree.clear();
    entries.clear();
  } else {
    const fresh = old.size === 0;
    for (const [id, p] of next) if (fresh || old.get(id) !== p) replace(id, p, added);
    for (const id of old.keys()) if (!next.has(id)) drop(id);
  }
  // Bulk loading is much faster than one insert per entry when a whole board arrives.
  if (added.length > 1) tree.load(added);
  else for (const entry of added) tree.insert(entry);
}

// Loaded after the board was filled (a late chunk), the index starts from the placements there are;
// notes made before it existed are covered by that full load.
consumePlacementDelta();
follow(useCardStore.getState().placements);

useCardStore.subscribe((state) => {
  if (state.placements !== seen) follow(state.placements);
});

/** Ids of the cards whose box intersects the world rectangle; touching edges count. */
export function queryBounds(bounds: Bounds): string[] {
  return tree.search(bounds).map((e) => e.cardId);
}
