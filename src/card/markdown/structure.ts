// Readings of a card text beyond its blocks: question sets, layout, note status, list numbers.
import { itemAt } from '../../lib';
import { type Card, CARD_REF_RE } from '../../store';
import { parseTopLevel } from './parse';
import { DETAILS_CLOSE_RE, DETAILS_OPEN_RE, SUMMARY_LINE_RE, detailsIsSource, isBlank } from './patterns';
import type { MdNode, QuestionItemElement } from './types';

export type CardLayout = 'note' | 'qa' | 'titled' | 'flat';
export type NoteStatus = 'done' | 'draft';

/** Question lines at any indentation, also inside code and details blocks. */
const QUESTION_LINE_RE = /^[ \t]*-[ \t]\[\?\][ \t]?(.*)$/;
const TITLED_RE = /^#[ \t]/;
const STATUS_TITLE_RE = /^[ \t]*#[ \t]+.*\S/;
const NOTE_LINE_RE = /^[ \t]*(?:[-*][ \t]+(?:\[[ xX]\][ \t]+)?|\d+\.[ \t]+).*\S/;

const NOTE_STATUS_CACHE_SIZE = 8000;

/** A title line, an empty line and the first question. */
export function newQuestionSetMd(): string {
  return '# \n\n- [?] ';
}

export function isQuestionSet(md: string): boolean {
  return md.split('\n').some((line) => QUESTION_LINE_RE.test(line));
}

export function questionStats(md: string): { total: number; answered: number } {
  let total = 0;
  let answered = 0;
  for (const line of md.split('\n')) {
    const m = QUESTION_LINE_RE.exec(line);
    if (!m) continue;
    total++;
    if (CARD_REF_RE.test(m[1] ?? '')) answered++;
  }
  return { total, answered };
}

function isQuestionItem(node: MdNode | undefined): node is QuestionItemElement {
  return node !== undefined && 'type' in node && node.type === 'question-item';
}

export function isAnsweredQuestion(block: QuestionItemElement): boolean {
  return block.children.some((child) => 'type' in child && child.type === 'card-ref');
}

/**
 * The question item's classes. Nesting is a class rather than the presence of an inline style: a selector on
 * `[style]` above the mark makes every inline-style write on the board (each camera step moves the world by
 * one) restyle every question mark beneath it.
 */
export function questionClass(answered: boolean, nested: boolean): string {
  return `vellora-edit-li vellora-question${answered ? ' is-answered' : ''}${nested ? ' is-nested' : ''}`;
}

function isUnindentedQuestion(node: MdNode | undefined): node is QuestionItemElement {
  return isQuestionItem(node) && !node.indent;
}

/** The answer number of an unindented question item among its list, from 1; 0 for anything else. */
export function questionNumber(blocks: readonly MdNode[], index: number): number {
  if (!isUnindentedQuestion(blocks[index])) return 0;
  let n = 0;
  for (let i = 0; i <= index; i++) if (isUnindentedQuestion(blocks[i])) n++;
  return n;
}

/**
 * Appends a reference to question n. Questions are counted as the renderer numbers them: unindented
 * question items at the top level, not question-like lines inside code or details blocks.
 */
export function answerQuestionInMd(md: string, n: number, targetId: string): string {
  const lines = md.split('\n');
  const { blocks, starts } = parseTopLevel(lines);
  let seen = 0;
  for (let i = 0; i < blocks.length; i++) {
    if (!isUnindentedQuestion(blocks[i]) || ++seen !== n) continue;
    const at = itemAt(starts, i);
    const line = itemAt(lines, at);
    if (line.includes(`[[${targetId}]]`)) return md;
    // Keep a CRLF text's line ending on the answered line.
    const ending = line.endsWith('\r') ? '\r' : '';
    lines[at] = `${line.trimEnd()} [[${targetId}]]${ending}`;
    return lines.join('\n');
  }
  return md;
}

/** The displayed number of a numbered item: each run counts from 1 at every indent level. */
export function computeNumberedIndex(blocks: readonly MdNode[], index: number): number {
  const block = blocks[index];
  if (!block || !('type' in block) || block.type !== 'numbered-list-item') return 1;
  let n = 1;
  for (let i = index - 1; i >= 0; i--) {
    const before = itemAt(blocks, i);
    if (!('type' in before) || before.type !== 'numbered-list-item' || before.indent < block.indent) break;
    if (before.indent === block.indent) n++;
  }
  return n;
}

const noteStatusCache = new Map<string, NoteStatus | null>();

/** Null without a source block; "done" with a title, a note line and source content. */
export function noteStatus(md: string): NoteStatus | null {
  const cached = noteStatusCache.get(md);
  if (cached !== undefined) return cached;
  const status = computeNoteStatus(md);
  if (noteStatusCache.size >= NOTE_STATUS_CACHE_SIZE) noteStatusCache.clear();
  noteStatusCache.set(md, status);
  return status;
}

function computeNoteStatus(md: string): NoteStatus | null {
  const lines = md.split('\n');
  let hasSource = false;
  let hasTitle = false;
  let hasNote = false;
  let hasSourceContent = false;
  let i = 0;
  while (i < lines.length) {
    const line = itemAt(lines, i);
    const open = DETAILS_OPEN_RE.exec(line);
    if (!open) {
      if (!hasTitle && STATUS_TITLE_RE.test(line)) hasTitle = true;
      else if (NOTE_LINE_RE.test(line)) hasNote = true;
      i++;
      continue;
    }
    let j = i + 1;
    while (j < lines.length && isBlank(itemAt(lines, j))) j++;
    const summary = j < lines.length ? SUMMARY_LINE_RE.exec(itemAt(lines, j)) : null;
    if (summary) j++;
    const isSource = detailsIsSource(open[1] ?? '', summary?.[1] ?? '');
    hasSource ||= isSource;
    let depth = 1;
    for (; j < lines.length && depth > 0; j++) {
      const inner = itemAt(lines, j);
      if (DETAILS_OPEN_RE.test(inner)) depth++;
      else if (DETAILS_CLOSE_RE.test(inner)) depth--;
      else if (isSource) hasSourceContent ||= !isBlank(inner);
      else hasNote ||= NOTE_LINE_RE.test(inner);
    }
    i = j;
  }
  if (!hasSource) return null;
  return hasTitle && hasNote && hasSourceContent ? 'done' : 'draft';
}

const layoutCache = new WeakMap<Card, CardLayout>();

export function cardLayout(card: Card): CardLayout {
  let layout = layoutCache.get(card);
  if (!layout) {
    layout = computeLayout(card.md);
    layoutCache.set(card, layout);
  }
  return layout;
}

function computeLayout(md: string): CardLayout {
  if (noteStatus(md) !== null) return 'note';
  if (isQuestionSet(md)) return 'qa';
  const first = md.split('\n').find((line) => !isBlank(line));
  return first !== undefined && TITLED_RE.test(first) ? 'titled' : 'flat';
}
