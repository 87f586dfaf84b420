import { create } from 'zustand';
import { buildLinkIndexes, updateLinkIndexes, type LinkIndexes } from './linkIndexes';
import { SnapshotMap } from './snapshotMap';
import type { Link } from './types';

export interface LinkState extends LinkIndexes {
  /** In the order links were added; a replaced link keeps its place. */
  readonly links: SnapshotMap<string, Link>;
  hydrate(links: readonly Link[]): void;
  addLink(link: Link): void;
  addLinks(links: readonly Link[]): void;
  removeLink(id: string): void;
  removeLinksForCard(cardId: string): void;
  removeLinksForCards(cardIds: readonly string[]): void;
  removeLinksForSection(sectionId: string): void;
  replaceWikilinks(fromId: string, toIds: Iterable<string>): void;
}

/**
 * The next state after removing the given ids and adding the given links (an added link replaces one
 * with its id); the current state itself when the links do not change.
 */
function change(s: LinkState, removeIds: Iterable<string>, add: readonly Link[] = []): LinkState | Partial<LinkState> {
  // Net effect against the current links, so a link added and replaced within one call is counted once.
  const removed = new Map<string, Link>();
  const added = new Map<string, Link>();
  const drop = (id: string, link: Link) => {
    if (!added.delete(id)) removed.set(id, link);
  };
  const links = s.links.batch((draft) => {
    for (const id of removeIds) {
      const link = draft.get(id);
      if (!link) continue;
      drop(id, link);
      draft.delete(id);
    }
    for (const link of add) {
      const old = draft.get(link.id);
      if (old === link) continue;
      if (old) drop(link.id, old);
      added.set(link.id, link);
      draft.set(link.id, link);
    }
  });
  if (links === s.links) return s;
  return { links, ...updateLinkIndexes(s, removed.values(), added.values()) };
}

function linkIdsTouching(s: LinkState, nodeIds: Iterable<string>): Set<string> {
  const ids = new Set<string>();
  for (const nodeId of nodeIds) for (const id of s.linkIdsByNodeId.get(nodeId) ?? []) ids.add(id);
  return ids;
}

export const useLinkStore = create<LinkState>()((set) => ({
  links: SnapshotMap.ordered(),
  ...buildLinkIndexes([]),

  hydrate: (links) =>
    set(() => {
      const map = SnapshotMap.ordered(links.map((l) => [l.id, l] as const));
      return { links: map, ...buildLinkIndexes(map.values()) };
    }),

  addLink: (link) => set((s) => change(s, [], [link])),

  addLinks: (links) => set((s) => change(s, [], links)),

  removeLink: (id) => set((s) => change(s, [id])),

  removeLinksForCard: (cardId) => set((s) => change(s, linkIdsTouching(s, [cardId]))),

  removeLinksForCards: (cardIds) => set((s) => change(s, linkIdsTouching(s, cardIds))),

  removeLinksForSection: (sectionId) => set((s) => change(s, linkIdsTouching(s, [sectionId]))),

  replaceWikilinks: (fromId, toIds) =>
    set((s) => {
      const wanted = new Set(toIds);
      // One wikilink per wanted target survives (the last one the index lists); every other one of the card goes.
      const own = [...linkIdsTouching(s, [fromId])]
        .map((id) => s.links.get(id)!)
        .filter((l) => l.type === 'wikilink' && l.fromId === fromId);
      const present = new Map<string, string>();
      for (const link of own) if (wanted.has(link.toId)) present.set(link.toId, link.id);
      const doomed = own.filter((link) => present.get(link.toId) !== link.id).map((link) => link.id);
      const now = Date.now();
      const added: Link[] = [...wanted]
        .filter((toId) => !present.has(toId))
        .map((toId) => ({ id: crypto.randomUUID(), fromId, toId, type: 'wikilink', createdAt: now }));
      return change(s, doomed, added);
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

export { buildLinkIndexes, type LinkIndexes } from './linkIndexes';
