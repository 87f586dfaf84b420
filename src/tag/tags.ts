import { itemAt } from '../lib/items';
import type { Card } from '../store/types';
import { useTagStore } from './tagStore';

// Script_Extensions so that marks shared by the kana scripts (the long vowel "ー") stay inside a tag;
// punctuation shared with Han ("。", "、", "「") would otherwise glue itself onto the tag.
const TAG_CHAR = String.raw`(?:[A-Za-z0-9_\-]|(?!\p{P})[\p{scx=Han}\p{scx=Hiragana}\p{scx=Katakana}])`;
const TAG_NAME = new RegExp(`^${TAG_CHAR}+$`, 'u');
const TAG_RUN = new RegExp(`${TAG_CHAR}+`, 'uy');
const STARTS_WITH_TAG_CHAR = new RegExp(`^${TAG_CHAR}`, 'u');
const DIGITS = /^[0-9]+$/;
const INLINE_CODE = /`[^`\n]*`/g;
const MARKDOWN_LINK = /\[([^\]\n]*)\]\(([^)\n]*)\)/g;
const FENCE = /^\s*```/;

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

/** Each fence line and every line inside a fence becomes empty; the line count stays. */
function blankFencedCode(text: string): string {
  let inFence = false;
  return text
    .split('\n')
    .map((line) => {
      if (FENCE.test(line)) {
        inFence = !inFence;
        return '';
      }
      return inFence ? '' : line;
    })
    .join('\n');
}

function scanTags(text: string, registered: ReadonlySet<string>): string[] {
  const found = new Set<string>();
  for (let i = text.indexOf('#'); i !== -1; i = text.indexOf('#', i + 1)) {
    if (!isTagPosition(text, i)) continue;
    TAG_RUN.lastIndex = i + 1;
    const name = TAG_RUN.exec(text)?.[0];
    if (name && countsAsTag(name, registered)) found.add(name);
  }
  return [...found];
}

/** The tags of a text, each once, in order of first appearance. */
export function extractTags(text: string): readonly string[] {
  const hit = cache.get(text);
  if (hit) {
    cache.delete(text);
    cache.set(text, hit);
    return hit;
  }
  const searchable = blankFencedCode(text).replace(INLINE_CODE, '').replace(MARKDOWN_LINK, '$1');
  const tags = scanTags(searchable, useTagStore.getState().registeredTags);
  cache.set(text, tags);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return tags;
}

// Registering or unregistering a digit-only name changes which names count, so cached answers go stale.
function digitOnlyNames(names: ReadonlySet<string>): string {
  return [...names]
    .filter((n) => DIGITS.test(n))
    .sort()
    .join('\n');
}
useTagStore.subscribe((next, prev) => {
  if (digitOnlyNames(next.registeredTags) !== digitOnlyNames(prev.registeredTags)) cache.clear();
});

/** Marks the code units of the text that tag removal must not touch. */
function protectedUnits(text: string): Uint8Array {
  const mark = new Uint8Array(text.length);
  const protect = (from: number, to: number) => mark.fill(1, from, to);
  let fenceStart = -1;
  let lineStart = 0;
  for (const line of text.split('\n')) {
    const lineEnd = lineStart + line.length;
    if (FENCE.test(line)) {
      if (fenceStart === -1) fenceStart = lineStart;
      else {
        protect(fenceStart, lineEnd);
        fenceStart = -1;
      }
    }
    lineStart = lineEnd + 1;
  }
  if (fenceStart !== -1) protect(fenceStart, text.length);
  for (const m of text.matchAll(INLINE_CODE)) protect(m.index, m.index + m[0].length);
  for (const m of text.matchAll(MARKDOWN_LINK)) protect(m.index + itemAt(m, 1).length + 1, m.index + m[0].length);
  return mark;
}

/** Takes the inline tags out of the text: each written tag goes with one following blank or tab. */
export function consumeInlineTags(text: string): { md: string; tags: string[] } {
  const tags = [...extractTags(text)];
  if (tags.length === 0) return { md: text, tags };
  const guarded = protectedUnits(text);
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
      if (
        guarded[itemAt(origin, j)] ||
        !isTagPosition(current, j) ||
        STARTS_WITH_TAG_CHAR.test(current.slice(end, end + 2))
      )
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
export function extractCardTags(card: Card): readonly string[] {
  const tags = card.metadata.tags;
  return Array.isArray(tags) ? tags.filter((t): t is string => typeof t === 'string') : [];
}
