import { SnapshotMap } from './snapshotMap';
import type { Link } from './types';

export interface LinkIndexes {
  /** Node id (card or section) to the number of links touching it; a self-link counts twice. */
  readonly countByCardId: SnapshotMap<string, number>;
  readonly inboundCountByCardId: SnapshotMap<string, number>;
  readonly linkIdsByNodeId: SnapshotMap<string, ReadonlySet<string>>;
}

/** The indexes computed from scratch; plain maps first, since building them entry by entry is cheaper. */
export function buildLinkIndexes(links: Iterable<Link>): LinkIndexes {
  const counts = new Map<string, number>();
  const inbound = new Map<string, number>();
  const idSets = new Map<string, Set<string>>();
  const touch = (nodeId: string, linkId: string) => {
    counts.set(nodeId, (counts.get(nodeId) ?? 0) + 1);
    let ids = idSets.get(nodeId);
    if (!ids) idSets.set(nodeId, (ids = new Set()));
    ids.add(linkId);
  };
  for (const link of links) {
    touch(link.fromId, link.id);
    touch(link.toId, link.id);
    inbound.set(link.toId, (inbound.get(link.toId) ?? 0) + 1);
  }
  return {
    countByCardId: SnapshotMap.unordered(counts),
    inboundCountByCardId: SnapshotMap.unordered(inbound),
    linkIdsByNodeId: SnapshotMap.unordered(idSets),
  };
}

/**
 * The indexes after removing and adding links, equal to a recomputation from the new links but touching
 * only the nodes at their ends.
 */
export function updateLinkIndexes(indexes: LinkIndexes, removed: Iterable<Link>, added: Iterable<Link>): LinkIndexes {
  const ownSets = new Map<string, Set<string>>();
  let inbound = indexes.inboundCountByCardId;
  let idSets = indexes.linkIdsByNodeId;
  const count = indexes.countByCardId.batch((counts) => {
    inbound = inbound.batch((inCounts) => {
      idSets = idSets.batch((sets) => {
        const bump = (map: typeof counts, id: string, by: number) => {
          const next = (map.get(id) ?? 0) + by;
          if (next === 0) map.delete(id);
          else map.set(id, next);
        };
        const editableSet = (nodeId: string): Set<string> => {
          let own = ownSets.get(nodeId);
          if (!own) {
            own = new Set(sets.get(nodeId));
            ownSets.set(nodeId, own);
            sets.set(nodeId, own);
          }
          return own;
        };
        const apply = (link: Link, by: 1 | -1) => {
          bump(counts, link.fromId, by);
          bump(counts, link.toId, by);
          bump(inCounts, link.toId, by);
          for (const nodeId of [link.fromId, link.toId]) {
            const ids = editableSet(nodeId);
            if (by > 0) ids.add(link.id);
            else ids.delete(link.id);
          }
        };
        for (const link of removed) apply(link, -1);
        for (const link of added) apply(link, 1);
        for (const [nodeId, ids] of ownSets) if (ids.size === 0) sets.delete(nodeId);
      });
    });
  });
  return { countByCardId: count, inboundCountByCardId: inbound, linkIdsByNodeId: idSets };
}
