import { create } from 'zustand';
import type { Link } from './types';

export interface LinkIndexes {
  /** Node id (card or section) to the number of links touching it; a self-link counts twice. */
  readonly countByCardId: ReadonlyMap<string, number>;
  readonly inboundCountByCardId: ReadonlyMap<string, number>;
  readonly linkIdsByNodeId: ReadonlyMap<string, ReadonlySet<string>>;
}

export interface LinkState extends LinkIndexes {
  readonly links: ReadonlyMap<string, Link>;
  hydrate(links: readonly Link[]): void;
  addLink(link: Link): void;
  addLinks(links: readonly Link[]): void;
  removeLink(id: string): void;
  removeLinksForCard(cardId: string): void;
  removeLinksForCards(cardIds: readonly string[]): void;
  removeLinksForSection(sectionId: string): void;
  replaceWikilinks(fromId: string, toIds: Iterable<string>): void;
}

export function buildLinkIndexes(links: ReadonlyMap<string, Link>): LinkIndexes {
  const countByCardId = new Map<string, number>();
  const inboundCountByCardId = new Map<string, number>();
  const linkIdsByNodeId = new Map<string, Set<string>>();
  const touch = (nodeId: string, linkId: string) => {
    countByCardId.set(nodeId, (countByCardId.get(nodeId) ?? 0) + 1);
    let ids = linkIdsByNodeId.get(nodeId);
    if (!ids) linkIdsByNodeId.set(nodeId, (ids = new Set()));
    ids.add(linkId);
  };
  for (const link of links.values()) {
    touch(link.fromId, link.id);
    touch(link.toId, link.id);
    inboundCountByCardId.set(link.toId, (inboundCountByCardId.get(link.toId) ?? 0) + 1);
  }
  return { countByCardId, inboundCountByCardId, linkIdsByNodeId };
}

/** The next state for a new links map, or the current state itself when nothing changed. */
function publish(s: LinkState, links: Map<string, Link> | null): LinkState | Partial<LinkState> {
  return links ? { links, ...buildLinkIndexes(links) } : s;
}

function withoutIds(links: ReadonlyMap<string, Link>, ids: Iterable<string>): Map<string, Link> | null {
  let next: Map<string, Link> | null = null;
  for (const id of ids) {
    if (!links.has(id)) continue;
    next ??= new Map(links);
    next.delete(id);
  }
  return next;
}

function linkIdsTouching(s: LinkState, nodeIds: Iterable<string>): Set<string> {
  const ids = new Set<string>();
  for (const nodeId of nodeIds) for (const id of s.linkIdsByNodeId.get(nodeId) ?? []) ids.add(id);
  return ids;
}

export const useLinkStore = create<LinkState>()((set) => ({
  links: new Map(),
  countByCardId: new Map(),
  inboundCountByCardId: new Map(),
  linkIdsByNodeId: new Map(),

  hydrate: (links) => set((s) => publish(s, new Map(links.map((l) => [l.id, l])))),

  addLink: (link) => set((s) => publish(s, new Map(s.links).set(link.id, link))),

  addLinks: (links) =>
    set((s) => {
      if (links.length === 0) return s;
      const next = new Map(s.links);
      for (const link of links) next.set(link.id, link);
      return publish(s, next);
    }),

  removeLink: (id) => set((s) => publish(s, withoutIds(s.links, [id]))),

  removeLinksForCard: (cardId) =>
    set((s) => {
      const doomed = [...s.links.values()].filter((l) => l.fromId === cardId || l.toId === cardId).map((l) => l.id);
      return publish(s, withoutIds(s.links, doomed));
    }),

  removeLinksForCards: (cardIds) => set((s) => publish(s, withoutIds(s.links, linkIdsTouching(s, cardIds)))),

  removeLinksForSection: (sectionId) => set((s) => publish(s, withoutIds(s.links, linkIdsTouching(s, [sectionId])))),

  replaceWikilinks: (fromId, toIds) =>
    set((s) => {
      const wanted = new Set(toIds);
      // The last wikilink per wanted target in map order survives; every other wikilink of the card goes.
      const present = new Map<string, string>();
      const own: Link[] = [];
      for (const id of linkIdsTouching(s, [fromId])) {
        const link = s.links.get(id)!;
        if (link.type !== 'wikilink' || link.fromId !== fromId) continue;
        own.push(link);
        if (wanted.has(link.toId)) present.set(link.toId, link.id);
      }
      let next: Map<string, Link> | null = null;
      for (const link of own) {
        if (present.get(link.toId) === link.id) continue;
        next ??= new Map(s.links);
        next.delete(link.id);
      }
      const now = Date.now();
      for (const toId of wanted) {
        if (present.has(toId)) continue;
        next ??= new Map(s.links);
        const id = crypto.randomUUID();
        next.set(id, { id, fromId, toId, type: 'wikilink', createdAt: now });
      }
      return publish(s, next);
    }),
}));

export function replaceWikilinks(fromId: string, toIds: Iterable<string>): void {
  useLinkStore.getState().replaceWikilinks(fromId, toIds);
}

/** The links touching a card or section id. */
export function linksForNode(nodeId: string): Link[] {
  const s = useLinkStore.getState();
  return [...(s.linkIdsByNodeId.get(nodeId) ?? [])].map((id) => s.links.get(id)!);
}

export { fromKindOf, toKindOf } from './types';
