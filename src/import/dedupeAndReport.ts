// Checks parsed records against the cards already in the box, drops empty and repeated ones, and
// builds the report the import dialog shows.
import { cutUnits } from '../lib';
import type { Card } from '../store';

export interface ImportRecord {
  name: string;
  reason: string;
  /** How many files a record of left-out files stands for, when more than one. */
  files?: number;
}

export interface ImportReport {
  toImport: number;
  duplicates: number;
  empties: number;
  warnings: number;
  /** Files left out because they could not be read or were over a limit. */
  unreadFiles: number;
  records: ImportRecord[];
}

export const RECORD_CAP = 50;
export const ENCODING_WARNING = '編碼可能有誤,匯入了但請檢查內容';
const EMPTY_SKIPPED = '空白卡,已略過';
const DUPLICATE_SKIPPED = '內容重複,已略過';
const SHORT_NAME_UNITS = 30;

/** 32-bit FNV-1a over the UTF-16 code units, in base 36. */
export function hashMd(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(36);
}

/** The first non-blank line without its heading marks, cut short; "(空白)" when there is none. */
export function firstLine(md: string): string {
  const line = md.split('\n').find((l) => l.trim() !== '') ?? '';
  return cutUnits(line.replace(/^\s*#+\s*/, '').trim(), SHORT_NAME_UNITS) || '(空白)';
}

/** Texts by their key; an equal key is a duplicate only when the texts are equal too. */
class SeenTexts {
  private readonly byKey = new Map<string, string[]>();

  /** True when the text was new and is now remembered. */
  add(text: string): boolean {
    const key = hashMd(text);
    const texts = this.byKey.get(key);
    if (texts?.includes(text)) return false;
    if (texts) texts.push(text);
    else this.byKey.set(key, [text]);
    return true;
  }
}

/**
 * Every encoding warning and every file left out is listed, then the skipped records while the list
 * is short.
 */
export function finalizeImport(
  parsed: readonly Card[],
  warnings: readonly ImportRecord[],
  existing: Iterable<Card>,
  unread: readonly ImportRecord[] = [],
): { cards: Card[]; report: ImportReport } {
  const seen = new SeenTexts();
  for (const card of existing) seen.add(card.md.trim());
  const records: ImportRecord[] = [...warnings, ...unread];
  const cards: Card[] = [];
  let duplicates = 0;
  let empties = 0;
  for (const card of parsed) {
    const md = card.md.trim();
    if (md === '') {
      empties++;
      if (records.length < RECORD_CAP) records.push({ name: firstLine(md), reason: EMPTY_SKIPPED });
    } else if (!seen.add(md)) {
      duplicates++;
      if (records.length < RECORD_CAP) records.push({ name: firstLine(md), reason: DUPLICATE_SKIPPED });
    } else {
      cards.push(md === card.md ? card : { ...card, md });
    }
  }
  const unreadFiles = unread.reduce((sum, record) => sum + (record.files ?? 1), 0);
  return {
    cards,
    report: { toImport: cards.length, duplicates, empties, warnings: warnings.length, unreadFiles, records },
  };
}
