// Small record builders and a store reset for the unit tests.
import { useCardStore } from './cardStore';
import { useCardZOrderStore } from './zOrderStore';
import { useEditingStore } from './editingStore';
import { useLinkSelection } from './linkSelection';
import { useLinkStore } from './linkStore';
import { useNewCardFlash } from './newCardFlash';
import { useSectionStore } from './sectionStore';
import { useSelectionStore } from './selectionStore';
import type { Card, Link, Placement, Section } from './types';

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
  useSelectionStore.getState().clear();
  useEditingStore.getState().setEditing(null);
  useCardZOrderStore.getState().reset();
  useLinkSelection.getState().select(null);
  for (const id of useNewCardFlash.getState().ids) useNewCardFlash.getState().done(id);
}

/** Counts the publications of a store while `run` executes. */
export function countPublications(store: { subscribe(listener: () => void): () => void }, run: () => void): number {
  let count = 0;
  const stop = store.subscribe(() => count++);
  try {
    run();
  } finally {
    stop();
  }
  return count;
}
