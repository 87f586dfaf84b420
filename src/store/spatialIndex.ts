import RBush from 'rbush';
import { subscribeOnce } from '../lib';
import { useCardStore } from './cardStore';
import { consumePlacementDelta } from './placementDelta';
import type { Bounds, Placement } from './types';

/** A card's stored box as the index holds it. */
export interface StoredBox extends Bounds {
  readonly cardId: string;
}

const tree = new RBush<StoredBox>();
const entries = new Map<string, StoredBox>();
// Cards moved lately are kept out of the tree: a drag moves the same cards every frame, and scanning a few
// thousand boxes is quicker than taking each out of the tree and putting it back every time.
const loose = new Map<string, StoredBox>();
const LOOSE_MAX = 2_000;
let seen: ReadonlyMap<string, Placement> = new Map();

/** A row with a non-finite number has no box: it must not poison the tree or any query. */
function entryOf(p: Placement): StoredBox | null {
  const maxX = p.x + p.width;
  const maxY = p.y + p.height;
  if (![p.x, p.y, maxX, maxY].every(Number.isFinite)) return null;
  return { cardId: p.cardId, minX: p.x, minY: p.y, maxX, maxY };
}

function drop(cardId: string): void {
  if (loose.delete(cardId)) return;
  const entry = entries.get(cardId);
  if (!entry) return;
  tree.remove(entry);
  entries.delete(cardId);
}

/** Puts the loose entries back into the tree. */
function settleLoose(): void {
  if (loose.size === 0) return;
  const settled = [...loose.values()];
  for (const entry of settled) entries.set(entry.cardId, entry);
  loose.clear();
  tree.load(settled);
}

/** Follows moved cards in the loose set; false (changing nothing) when that would outgrow it. */
function moveLoose(ids: ReadonlySet<string>, next: ReadonlyMap<string, Placement>): boolean {
  let joining = 0;
  for (const id of ids) if (!loose.has(id)) joining++;
  if (loose.size + joining > LOOSE_MAX) return false;
  for (const id of ids) {
    drop(id);
    const p = next.get(id);
    const entry = p && entryOf(p);
    if (entry) loose.set(id, entry);
  }
  return true;
}

function replace(cardId: string, placement: Placement | undefined, batch: StoredBox[]): void {
  drop(cardId);
  const entry = placement && entryOf(placement);
  if (!entry) return;
  entries.set(cardId, entry);
  batch.push(entry);
}

function follow(next: ReadonlyMap<string, Placement>): void {
  const old = seen;
  seen = next;
  const added: StoredBox[] = [];
  const delta = consumePlacementDelta();
  if (delta) {
    // An id noted twice (by one action or by nested ones) must not be entered twice. Actions note only
    // entries they changed or removed, so they are not compared again.
    const changed = new Set(delta);
    if (moveLoose(changed, next)) return;
    settleLoose();
    for (const id of changed) replace(id, next.get(id), added);
  } else if (next.size === 0) {
    tree.clear();
    entries.clear();
    loose.clear();
  } else {
    const fresh = old.size === 0;
    for (const [id, p] of next) if (fresh || old.get(id) !== p) replace(id, p, added);
    for (const id of old.keys()) if (!next.has(id)) drop(id);
  }
  // Bulk loading is much faster than one insert per entry when a whole board arrives.
  if (added.length > 1) tree.load(added);
  else for (const entry of added) tree.insert(entry);
}

/**
 * Keeps the index in step with the card store from now on; answers the stop. The page starts it before the
 * box is loaded, so the load builds the index; a query made before that starts it itself.
 */
export const followPlacements = subscribeOnce(() => {
  // Started on a filled store, the index takes the placements there are; notes made before are covered by that.
  consumePlacementDelta();
  follow(useCardStore.getState().placements);
  return useCardStore.subscribe((state) => {
    if (state.placements !== seen) follow(state.placements);
  });
});

/** The stored boxes that intersect the world rectangle; touching edges count. */
export function searchBounds(bounds: Bounds): readonly StoredBox[] {
  followPlacements();
  const found: StoredBox[] = tree.search(bounds);
  for (const e of loose.values()) {
    if (e.minX <= bounds.maxX && e.minY <= bounds.maxY && e.maxX >= bounds.minX && e.maxY >= bounds.minY) {
      found.push(e);
    }
  }
  return found;
}

/** The card's stored box, read without the store's hashed look-up; undefined when it has none. */
export function storedBoxOf(cardId: string): StoredBox | undefined {
  followPlacements();
  return loose.get(cardId) ?? entries.get(cardId);
}

/** Ids of the cards whose box intersects the world rectangle; touching edges count. */
export function queryBounds(bounds: Bounds): string[] {
  return searchBounds(bounds).map((e) => e.cardId);
}
