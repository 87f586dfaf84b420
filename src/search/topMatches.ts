// The search library's query, answered for the first few matches only. Its own search makes a result row
// (score, terms, field lists) for every match, combines and sorts them all: a one-letter prefix matches
// thousands of cards, and typing needs ten. This walks the same index with the same sums in the same
// order, keeps one number per card, and makes rows only for the best. Tests hold it to the library's
// own answers.
import type MiniSearch from 'minisearch';
import { BestOf } from '../lib';

/** Per field id, the term's frequency in each card (by the library's short id) that holds it. */
type TermData = Map<number, Map<number, number>>;

interface TermTree {
  get(term: string): TermData | undefined;
  atPrefix(prefix: string): Iterable<[string, TermData]>;
  fuzzyGet(term: string, maxDistance: number): Map<string, [TermData, number]>;
}

/** The library's index as its version pinned in package.json holds it. */
interface IndexInternals {
  readonly _index: TermTree;
  readonly _documentIds: Map<number, string>;
  readonly _fieldIds: Record<string, number>;
  readonly _fieldLength: Map<number, number[]>;
  readonly _avgFieldLength: number[];
  readonly _documentCount: number;
  readonly _nextId: number;
}

export interface TopMatch {
  readonly id: string;
  readonly score: number;
  /** The indexed terms the card matched, in the library's order. */
  readonly terms: string[];
  /** Each matched indexed term and the fields it was found in. */
  readonly match: Record<string, string[]>;
}

export interface QueryOptions {
  /** The fields searched, in the order the index was given them. */
  readonly fields: readonly string[];
  /** Share of a term's length that may be edits, as in the library's `fuzzy`. */
  readonly fuzzy: number;
}

// The library's defaults: weights of prefix and fuzzy matches, its edit cap and BM25+ constants.
const PREFIX_WEIGHT = 0.375;
const FUZZY_WEIGHT = 0.45;
const MAX_FUZZY = 6;
const K = 1.2;
const B = 0.7;
const D = 0.5;

/** One indexed term a query term reached: itself, one it is a prefix of, or one a few edits away. */
interface Derived {
  readonly term: string;
  readonly weight: number;
  readonly data: TermData;
}

function derivedTerms(tree: TermTree, term: string, fuzzy: number): Derived[] {
  const found: Derived[] = [];
  const exact = tree.get(term);
  if (exact) found.push({ term, weight: 1, data: exact });
  const maxDistance = Math.min(MAX_FUZZY, Math.round(term.length * fuzzy));
  const near = maxDistance ? tree.fuzzyGet(term, maxDistance) : undefined;
  for (const [longer, data] of tree.atPrefix(term)) {
    const distance = longer.length - term.length;
    if (!distance) continue;
    near?.delete(longer);
    found.push({ term: longer, weight: (PREFIX_WEIGHT * longer.length) / (longer.length + 0.3 * distance), data });
  }
  for (const [other, [data, distance]] of near ?? []) {
    if (distance) found.push({ term: other, weight: (FUZZY_WEIGHT * other.length) / (other.length + distance), data });
  }
  return found;
}

/**
 * Per card, by short id, kept between queries: a keystroke would otherwise allocate and clear them all.
 * `total` sums the query terms' scores and `quality` counts the distinct terms matched (the library
 * multiplies the two); each query leaves both at zero. `termSum` is one term's sum, set on the card's
 * first touch in that term's pass, which `touchedBy` marks.
 */
let scratch = {
  total: new Float64Array(0),
  termSum: new Float64Array(0),
  quality: new Uint16Array(0),
  touchedBy: new Uint32Array(0),
};
let stamps = 0;

function scratchFor(size: number): typeof scratch {
  if (scratch.total.length < size) {
    const length = Math.max(size, scratch.total.length * 2);
    scratch = {
      total: new Float64Array(length),
      termSum: new Float64Array(length),
      quality: new Uint16Array(length),
      touchedBy: new Uint32Array(length),
    };
    stamps = 0;
  }
  return scratch;
}

/** A mark no card holds yet, for one query term's pass. */
function nextStamp(): number {
  if (stamps === 0xffffffff) {
    scratch.touchedBy.fill(0);
    stamps = 0;
  }
  return ++stamps;
}

/** The best `limit` cards for the query, best first, exactly as the library's search ranks them. */
export function topMatches<T>(
  index: MiniSearch<T>,
  queryTerms: readonly string[],
  options: QueryOptions,
  limit: number,
): TopMatch[] {
  const lib = index as unknown as IndexInternals;
  const terms = queryTerms.map((term) => term.toLowerCase());
  const derived = terms.map((term) => derivedTerms(lib._index, term, options.fuzzy));
  const fieldIds = options.fields.map((field) => lib._fieldIds[field]!);
  const size = lib._nextId;
  const { total, quality } = scratchFor(size);
  // Cards in the order the library's combined results would hold them.
  const order: number[] = [];

  try {
    scoreInto(order, lib, terms, derived, fieldIds, size);
    const best = new BestOf<number>(limit);
    for (const docId of order) {
      const score = total[docId]! * quality[docId]!;
      if (best.admits(score)) best.offer(score, docId);
    }
    const docIds = best.items();
    const matches = matchesOf(docIds, derived, options.fields, fieldIds);
    return docIds.map((docId, at) => {
      const match = matches[at]!;
      return {
        id: lib._documentIds.get(docId)!,
        score: total[docId]! * quality[docId]!,
        terms: Object.keys(match),
        match,
      };
    });
  } finally {
    for (const docId of order) {
      total[docId] = 0;
      quality[docId] = 0;
    }
  }
}

/** Sums each card's score and counts its matched query terms, listing cards in `order` as first met. */
function scoreInto(
  order: number[],
  lib: IndexInternals,
  terms: readonly string[],
  derived: readonly Derived[][],
  fieldIds: readonly number[],
  size: number,
): void {
  const { total, termSum, quality, touchedBy } = scratch;
  const repeated = terms.map((term) => terms.indexOf(term) !== terms.lastIndexOf(term));
  const counted = new Map<string, Uint8Array>();
  for (const [i, list] of derived.entries()) {
    const touched: number[] = [];
    const stamp = nextStamp();
    for (const { weight, data } of list) {
      for (const fieldId of fieldIds) {
        const frequencies = data.get(fieldId);
        if (!frequencies) continue;
        let matching = frequencies.size;
        const average = lib._avgFieldLength[fieldId]!;
        for (const [docId, frequency] of frequencies) {
          // Left behind by a removal the library has not swept yet: it skips it and counts one fewer.
          if (!lib._documentIds.has(docId)) {
            matching -= 1;
            continue;
          }
          const length = lib._fieldLength.get(docId)![fieldId]!;
          const idf = Math.log(1 + (lib._documentCount - matching + 0.5) / (matching + 0.5));
          const score = idf * (D + (frequency * (K + 1)) / (frequency + K * (1 - B + (B * length) / average)));
          if (touchedBy[docId] !== stamp) {
            touchedBy[docId] = stamp;
            touched.push(docId);
            termSum[docId] = weight * score;
          } else {
            termSum[docId] = termSum[docId]! + weight * score;
          }
        }
      }
    }
    const term = terms[i]!;
    let once: Uint8Array | undefined;
    if (repeated[i]) {
      once = counted.get(term) ?? new Uint8Array(size);
      counted.set(term, once);
    }
    for (const docId of touched) {
      if (quality[docId] === 0) order.push(docId);
      total[docId] = total[docId]! + termSum[docId]!;
      if (!once) quality[docId]!++;
      else if (!once[docId]) {
        once[docId] = 1;
        quality[docId]!++;
      }
    }
  }
}

/** Each card's matched terms and their fields, built and merged the way the library builds them. */
function matchesOf(
  docIds: readonly number[],
  derived: readonly Derived[][],
  fields: readonly string[],
  fieldIds: readonly number[],
): Record<string, string[]>[] {
  const position = new Map(docIds.map((docId, at) => [docId, at]));
  const merged: (Record<string, string[]> | undefined)[] = docIds.map(() => undefined);
  for (const list of derived) {
    const matches: (Record<string, string[]> | undefined)[] = docIds.map(() => undefined);
    const add = (at: number, term: string, field: string) => {
      const match = (matches[at] ??= {});
      const found = Object.hasOwn(match, term) ? match[term] : undefined;
      if (found) found.push(field);
      else match[term] = [field];
    };
    for (const { term, data } of list) {
      for (const [f, fieldId] of fieldIds.entries()) {
        const frequencies = data.get(fieldId);
        if (!frequencies) continue;
        // Most prefix terms name a card or two: walk whichever side is shorter.
        if (frequencies.size < docIds.length) {
          for (const docId of frequencies.keys()) {
            const at = position.get(docId);
            if (at !== undefined) add(at, term, fields[f]!);
          }
        } else {
          for (const [at, docId] of docIds.entries()) if (frequencies.has(docId)) add(at, term, fields[f]!);
        }
      }
    }
    for (const [at, match] of matches.entries()) {
      const into = merged[at];
      if (match) merged[at] = into ? Object.assign(into, match) : match;
    }
  }
  return merged.map((match) => match ?? {});
}
