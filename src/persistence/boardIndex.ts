import { base64ToBytes, bytesToBase64 } from '../lib';
import type { Link, Placement, Section } from '../store';
import { isPlainObject } from './values';

export const SCHEMA_VERSION = 2;

export interface BoardIndex {
  schemaVersion: number;
  appVersion?: string;
  placements: Placement[];
  links: Link[];
  sections: Section[];
}

/** An embedding row as the cache file keeps it: the vector encoded. */
export interface StoredEmbeddingRow {
  cardId: string;
  mdHash: string;
  generatedAt: number;
  vecB64: string;
}

export interface EmbeddingRow {
  cardId: string;
  mdHash: string;
  generatedAt: number;
  vec: Float32Array;
}

export interface ParsedIndex {
  index: BoardIndex;
  /** Rows that a schema-1 index still held; the cache takes them when `embeddings.json` is missing. */
  legacyEmbeddings: StoredEmbeddingRow[];
}

export function emptyIndex(): BoardIndex {
  return { schemaVersion: SCHEMA_VERSION, placements: [], links: [], sections: [] };
}

const isFiniteNumber = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
const hasBox = (row: Record<string, unknown>) => ['x', 'y', 'width', 'height'].every((k) => isFiniteNumber(row[k]));

/** What a row needs before the board can use it; other fields are carried as they are. */
const USABLE: Record<'placements' | 'links' | 'sections', (row: Record<string, unknown>) => boolean> = {
  placements: (row) => typeof row.cardId === 'string' && hasBox(row),
  links: (row) => typeof row.id === 'string' && typeof row.fromId === 'string' && typeof row.toId === 'string',
  sections: (row) => typeof row.id === 'string' && hasBox(row),
};

/**
 * A member that is present but not a list means the file is not ours to rewrite, so it counts as
 * unreadable; single rows the board cannot use (no key, no position) are dropped and reported.
 */
function rowsOf<T>(data: Record<string, unknown>, member: keyof typeof USABLE): T[] {
  const value = data[member];
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new Error(`index.json: ${member} is not a list`);
  const rows = value.filter((row) => isPlainObject(row) && USABLE[member](row));
  if (rows.length < value.length) {
    console.warn(`[boardIndex] index.json 的 ${member} 略過 ${value.length - rows.length} 列欄位不完整的資料`);
  }
  return rows as T[];
}

/** Throws when the text is not an index this program can read and later rewrite. */
export function parseIndex(text: string): ParsedIndex {
  const data: unknown = JSON.parse(text);
  if (!isPlainObject(data)) throw new Error('index.json is not a JSON object');
  const index: BoardIndex = {
    schemaVersion: typeof data.schemaVersion === 'number' ? data.schemaVersion : 1,
    placements: rowsOf<Placement>(data, 'placements'),
    links: rowsOf<Link>(data, 'links'),
    sections: rowsOf<Section>(data, 'sections'),
  };
  if (typeof data.appVersion === 'string') index.appVersion = data.appVersion;
  const legacy = Array.isArray(data.embeddings) ? embeddingRowsOf(data.embeddings) : [];
  return { index, legacyEmbeddings: legacy };
}

export function embeddingRowsOf(rows: readonly unknown[]): StoredEmbeddingRow[] {
  return rows.filter((row): row is StoredEmbeddingRow => isPlainObject(row) && typeof row.cardId === 'string');
}

/** Rows of `embeddings.json`; throws on text that is not JSON. */
export function parseEmbeddingsFile(text: string): StoredEmbeddingRow[] {
  const data: unknown = JSON.parse(text);
  return isPlainObject(data) && Array.isArray(data.embeddings) ? embeddingRowsOf(data.embeddings) : [];
}

const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** 32-bit floats, little-endian, as padded standard base64. */
export function f32ToB64(vec: Float32Array): string {
  const bytes = new Uint8Array(vec.length * 4);
  const view = new DataView(bytes.buffer);
  vec.forEach((value, i) => view.setFloat32(i * 4, value, true));
  return bytesToBase64(bytes);
}

export function b64ToF32(text: string): Float32Array {
  if (!BASE64.test(text)) throw new Error('vecB64 is not base64');
  const bytes = base64ToBytes(text);
  if (bytes.length % 4 !== 0) throw new Error('vecB64 byte count is not a multiple of 4');
  const view = new DataView(bytes.buffer);
  const vec = new Float32Array(bytes.length / 4);
  for (let i = 0; i < vec.length; i++) vec[i] = view.getFloat32(i * 4, true);
  return vec;
}
