// Small record builders and a reset of every store for the unit tests.
import { useCardStore } from './cardStore';
import { resetSessionStores } from '../session/testFixtures';
import { buildLinkIndexes, type LinkIndexes } from './linkIndexes';
import { useLinkStore } from './linkStore';
import { useSectionStore } from './sectionStore';
import type { Card, Link, Placement, Section } from './types';
import { extractWikilinkTargets } from './wikilinks';

export function makeCard(id: string, md = '', extra: Partial<Card> = {}): Card {
  return { id, md, metadata: {}, createdAt: 1, updatedAt: 1, ...extra };
}

export function makePlacement(cardId: string, x = 0, y = 0, width = 480, height = 320): Placement {
  return { cardId, x, y, width, height };
}

export function makeLink(id: string, fromId: string, toId: string, extra: Partial<Link> = {}): Link {
  return { id, fromId, toId, type: 'manual', createdAt: 1, ...extra };
}

export function makeSection(id: string, x = 0, y = 0, width = 400, height = 300): Section {
  return { id, label: '群組', x, y, width, height, color: '#8b5a71', createdAt: 1 };
}

export function resetStores(): void {
  useCardStore.getState().hydrate([], []);
  useLinkStore.getState().hydrate([]);
  useSectionStore.getState().hydrate([]);
  resetSessionStores();
}

const plainIndexes = (i: LinkIndexes) => ({
  countByCardId: new Map(i.countByCardId),
  inboundCountByCardId: new Map(i.inboundCountByCardId),
  linkIdsByNodeId: new Map(i.linkIdsByNodeId),
});

/** The link store's indexes beside the indexes rebuilt from its links, as plain maps to compare. */
export function linkIndexesAndRecomputation(): [held: object, rebuilt: object] {
  const state = useLinkStore.getState();
  return [plainIndexes(state), plainIndexes(buildLinkIndexes(state.links.values()))];
}

/** The wikilinks the store holds beside those every card's text names, each as "from>to", sorted. */
export function wikilinksAndRecomputation(): [held: string[], fromTexts: string[]] {
  const { cards } = useCardStore.getState();
  const held = [...useLinkStore.getState().links.values()]
    .filter((link) => link.type === 'wikilink')
    .map((link) => `${link.fromId}>${link.toId}`);
  const fromTexts = [...cards.values()].flatMap((card) =>
    extractWikilinkTargets(card.md)
      .filter((id) => id !== card.id && cards.has(id))
      .map((id) => `${card.id}>${id}`),
  );
  return [held.sort(), fromTexts.sort()];
}
