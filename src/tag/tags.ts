import { itemAt } from '../lib';
import { useTagStore } from './tagStore';
import { HIDDEN, untaggableUnits } from './untaggable';

// Script_Extensions so that marks shared by the kana scripts (the long vowel "ー") stay inside a tag;
// punctuation shared with Han ("。", "、", "「") would otherwise glue itself onto the tag.
const TAG_CHAR = String.raw`(?:[A-Za-z0-9_\-]|(?!\p{P})[\p{scx=Han}\p{scx=Hiragana}\p{scx=Katakana}])`;
const TAG_NAME = new RegExp(`^${TAG_CHAR}+$`, 'u');
const TAG_RUN = new RegExp(`${TAG_CHAR}+`, 'uy');
const STARTS_WITH_TAG_CHAR = new RegExp(`^${TAG_CHAR}`, 'u');
const DIGITS = /^[0-9]+$/;

const CACHE_LIMIT = 2000;
const cache = new Map<string, readonly string[]>();

export function isValidTag(name: string): boolean {
  return TAG_NAME.test(name);
}

/** A "#" opens a tag at the start of the text or after anything but an ASCII word character, "#" or "-". */
function isTagPosition(text: string, hashIndex: number): boolean {
  return hashIndex === 0 || !/[A-Za-z0-9_#-]/.test(text.charAt(hashIndex - 1));
}

function countsAsTag(name: string, registered: ReadonlySet<string>): boolean {
  return !DIGITS.test(name) || registered.has(name);
}

/**
 * Code and link targets are read as if they were not there: a "#" right after an inline code span is
 * judged by the character before the span. A name ends where an untaggable stretch begins.
 */
function scanTags(text: string, registered: ReadonlySet<string>): string[] {
  const found = new Set<string>();
  // Most hashes in card texts stand after a letter or start no name, so the map is made only once
  // a "#" could open a tag in the text as written.
  if (!hasCandidate(text)) return [];
  const mark = marksOf(text);
  for (let i = text.indexOf('#'); i !== -1; i = text.indexOf('#', i + 1)) {
    if (mark[i] !== 0) continue;
    let before = i - 1;
    while (before >= 0 && mark[before] === HIDDEN) before--;
    if (before >= 0 && !isTagPosition(text, before + 1)) continue;
    TAG_RUN.lastIndex = i + 1;
    const run = TAG_RUN.exec(text)?.[0] ?? '';
    let end = i + 1;
    while (end < i + 1 + run.length && mark[end] === 0) end++;
    const name = text.slice(i + 1, end);
    if (name && countsAsTag(name, registered)) found.add(name);
  }
  return [...found];
}

// Taking tags out follows reading them on the same text, so the last map is kept for it.
let lastMarked: { text: string; mark: Uint8Array } | undefined;
function marksOf(text: string): Uint8Array {
  if (lastMarked?.text !== text) lastMarked = { text, mark: untaggableUnits(text) };
  return lastMarked.mark;
}

/** A "#" at a tag position with a name after it; untaggable stretches can only take such a tag away. */
function hasCandidate(text: string): boolean {
  for (let i = text.indexOf('#'); i !== -1; i = text.indexOf('#', i + 1)) {
    if (!isTagPosition(text, i)) continue;
    TAG_RUN.lastIndex = i + 1;
    if (TAG_RUN.test(text)) return true;
  }
  return false;
}

function digitOnlyNames(names: ReadonlySet<string>): string {
  return [...names]
    .filter((n) => DIGITS.test(n))
    .sort()
    .join('\n');
}

// Registering or unregistering a digit-only name changes which names count, so cached answers go stale.
// The registry is replaced on every change, so a new set is the only case worth comparing names for.
let cacheRegistry: ReadonlySet<string> | null = null;
let cacheDigitNames = '';
function keepCacheFor(registered: ReadonlySet<string>): void {
  if (registered === cacheRegistry) return;
  cacheRegistry = registered;
  const names = digitOnlyNames(registered);
  if (names !== cacheDigitNames) cache.clear();
  cacheDigitNames = names;
}

/** The tags of a text, each once, in order of first appearance. */
export function extractTags(text: string): readonly string[] {
  const registered = useTagStore.getState().registeredTags;
  keepCacheFor(registered);
  const hit = cache.get(text);
  if (hit) {
    cache.delete(text);
    cache.set(text, hit);
    return hit;
  }
  const tags = text.includes('#') ? scanTags(text, registered) : [];
  cache.set(text, tags);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return tags;
}

/** The name written up to `end` runs on: a tag character follows that is not untaggable. */
function continuesName(current: string, origin: readonly number[], mark: Uint8Array, end: number): boolean {
  return (
    end < current.length && mark[itemAt(origin, end)] === 0 && STARTS_WITH_TAG_CHAR.test(current.slice(end, end + 2))
  );
}

/** Takes the inline tags out of the text: each written tag goes with one following blank or tab. */
export function consumeInlineTags(text: string): { md: string; tags: string[] } {
  const tags = [...extractTags(text)];
  if (tags.length === 0) return { md: text, tags };
  const mark = marksOf(text);
  const removed = new Uint8Array(text.length);
  for (const tag of tags) {
    // Tags go one after another: removing one can open a tag position for the next.
    const origin: number[] = [];
    let current = '';
    for (let i = 0; i < text.length; i++) {
      if (removed[i]) continue;
      origin.push(i);
      current += text[i];
    }
    const written = '#' + tag;
    for (let j = current.indexOf(written); j !== -1; j = current.indexOf(written, j + 1)) {
      const end = j + written.length;
      if (mark[itemAt(origin, j)] !== 0 || !isTagPosition(current, j) || continuesName(current, origin, mark, end))
        continue;
      const stop = current[end] === ' ' || current[end] === '\t' ? end + 1 : end;
      for (let k = j; k < stop; k++) removed[itemAt(origin, k)] = 1;
    }
  }
  let md = '';
  for (let i = 0; i < text.length; i++) if (!removed[i]) md += text[i];
  return { md: md.replace(/[ \t]+$/gm, ''), tags };
}

/** The card's tags in the order they were added; an empty list when missing or malformed. */
export function extractCardTags(card: { readonly metadata: { readonly tags?: unknown } }): readonly string[] {
  const tags = card.metadata.tags;
  return Array.isArray(tags) ? tags.filter((t): t is string => typeof t === 'string') : [];
}
