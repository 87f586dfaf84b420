import type { Card, Link, Placement, Section } from '../store';
import type { EmbeddingRow } from './boardIndex';

export interface LoadedBox {
  cards: Card[];
  placements: Placement[];
  links: Link[];
  sections: Section[];
  /** Card files that could not be read (the data folder only). */
  readFailures?: number;
  /** Whether `index.json` existed before loading (the data folder only). */
  hadIndexFile?: boolean;
}

/** The one interface to stored data: rows replace the stored row with the same key or are added. */
export interface StorageAdapter {
  loadAll(): Promise<LoadedBox>;
  loadEmbeddings(): Promise<EmbeddingRow[]>;
  saveCards(rows: readonly Card[], deletedIds: readonly string[]): Promise<void>;
  savePlacements(rows: readonly Placement[], deletedIds: readonly string[]): Promise<void>;
  saveLinks(rows: readonly Link[], deletedIds: readonly string[]): Promise<void>;
  saveSections(rows: readonly Section[], deletedIds: readonly string[]): Promise<void>;
  saveEmbeddings(rows: readonly EmbeddingRow[], deletedIds: readonly string[]): Promise<void>;
  /**
   * Empties the box before a restore; versions and backups stay. Card files named in `keepCards` stay
   * too, for the restore to write over.
   */
  clearAll(keepCards?: ReadonlySet<string>): Promise<void>;
}
