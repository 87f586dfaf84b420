import type { Card, Link, Placement, Section } from '../store';
import type { EmbeddingRow } from './boardIndex';
import { mergeRows } from './rows';
import type { StorageAdapter } from './storageAdapter';

/** Storage for a plain browser: everything lives in memory until the page reloads. */
export function createBrowserAdapter(): StorageAdapter {
  const cards = new Map<string, Card>();
  let placements: Placement[] = [];
  let links: Link[] = [];
  let sections: Section[] = [];
  const embeddings = new Map<string, EmbeddingRow>();

  return {
    async loadAll() {
      return { cards: [...cards.values()], placements: [...placements], links: [...links], sections: [...sections] };
    },
    async loadEmbeddings() {
      return [...embeddings.values()];
    },
    async saveCards(rows, deletedIds) {
      for (const row of rows) cards.set(row.id, row);
      for (const id of deletedIds) cards.delete(id);
    },
    async savePlacements(rows, deletedIds) {
      placements = mergeRows(placements, rows, deletedIds, (row) => row.cardId);
    },
    async saveLinks(rows, deletedIds) {
      links = mergeRows(links, rows, deletedIds, (row) => row.id);
    },
    async saveSections(rows, deletedIds) {
      sections = mergeRows(sections, rows, deletedIds, (row) => row.id);
    },
    async saveEmbeddings(rows, deletedIds) {
      for (const row of rows) embeddings.set(row.cardId, row);
      for (const id of deletedIds) embeddings.delete(id);
    },
    async clearAll() {
      cards.clear();
      placements = [];
      links = [];
      sections = [];
      embeddings.clear();
    },
  };
}
