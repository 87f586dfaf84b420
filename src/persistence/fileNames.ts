// File-name rules shared by every export: a text cleaned into a name Windows accepts, the export
// name of a card, names made unique within one export, and the date stamp of default names.
import { cutUnits } from '../lib';
import type { Card } from '../store';

const MAX_NAME_UNITS = 80;
const ID_PREFIX_LENGTH = 8;

/** Windows device names, refused as the part of a name before its first dot. */
export const WIN_RESERVED: ReadonlySet<string> = new Set([
  'con',
  'prn',
  'aux',
  'nul',
  ...Array.from({ length: 9 }, (_, i) => `com${i + 1}`),
  ...Array.from({ length: 9 }, (_, i) => `lpt${i + 1}`),
]);

// eslint-disable-next-line no-control-regex
const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001f]/g;
const WHITESPACE_RUN = /[\s\p{Zs}\u2028\u2029\ufeff]+/gu;
const EDGE_RUN = /^[._\s]+|[._\s]+$/g;

/** Whether the part before the first dot is a reserved device name. */
export function isReservedStem(name: string): boolean {
  const dot = name.indexOf('.');
  return WIN_RESERVED.has((dot < 0 ? name : name.slice(0, dot)).toLowerCase());
}

/** A text cleaned into a file name without extension; may be empty. */
export function sanitizeFilename(text: string): string {
  let name = text.replace(FORBIDDEN, '').replace(WHITESPACE_RUN, '_').replace(EDGE_RUN, '');
  if (isReservedStem(name)) name = `_${name}`;
  // A cut inside a surrogate pair would hand the host ill-formed text, so the pair goes whole.
  return cutUnits(name, MAX_NAME_UNITS);
}

/** The export name of a card, without extension; never empty. */
export function pickFilename(card: Pick<Card, 'id' | 'md' | 'luhmannId'>): string {
  const fromLuhmann = card.luhmannId ? sanitizeFilename(card.luhmannId) : '';
  if (fromLuhmann) return fromLuhmann;
  const lineEnd = card.md.indexOf('\n');
  const firstLine = sanitizeFilename((lineEnd < 0 ? card.md : card.md.slice(0, lineEnd)).trim());
  const idPart = card.id.slice(0, ID_PREFIX_LENGTH);
  return firstLine ? `${firstLine}-${idPart}` : idPart;
}

/** A name unique within `used` regardless of letter case; `used` learns it. */
export function dedupe(used: Set<string>, name: string): string {
  if (!used.has(name.toLowerCase())) {
    used.add(name.toLowerCase());
    return name;
  }
  const dot = name.lastIndexOf('.');
  const stem = dot < 0 ? name : name.slice(0, dot);
  const ext = dot < 0 ? '' : name.slice(dot);
  for (let n = 2; ; n++) {
    const candidate = `${stem}-${n}${ext}`;
    if (!used.has(candidate.toLowerCase())) {
      used.add(candidate.toLowerCase());
      return candidate;
    }
  }
}

/** The current UTC date as YYYY-MM-DD. */
export function today(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
