// Card text to block tree. Every text parses; whatever is not in the written form is read leniently.
import { itemAt } from '../../lib';
import { parseInlineText } from './inline';
import {
  DETAILS_CLOSE_RE,
  DETAILS_OPEN_RE,
  NESTED_TOGGLE_NOTICE,
  SUMMARY_LINE_RE,
  TABLE_ALIGN_RE,
  detailsIsOpen,
  detailsIsSource,
  isBlank,
  isClosingFence,
  isTableLine,
  openingFenceLang,
} from './patterns';
import { slateToMd } from './serialize';
import { MAX_INDENT, type BlockElement, type MdNode, type ParagraphElement } from './types';

const PARSE_CACHE_SIZE = 1000;

const DIVIDER_RE = /^-{3,}$/;
const NUMBERED_RE = /^\d+\. /;
const LEADING_BLANK_RE = /^\s/;

function paragraph(text: string): ParagraphElement {
  return { type: 'paragraph', children: parseInlineText(text) };
}

function indentOf(spaces: number): number {
  return Math.min(MAX_INDENT, Math.floor(spaces / 2));
}

/** One line outside code, details and tables. */
function parseLine(line: string): BlockElement {
  let spaces = 0;
  while (line.charCodeAt(spaces) === 32) spaces++;
  const rest = spaces ? line.slice(spaces) : line;
  // Dispatch on the first character: most lines are paragraphs and need no pattern at all.
  switch (rest[0]) {
    case '#':
      if (rest.startsWith('### ')) return { type: 'heading-3', children: parseInlineText(rest.slice(4)) };
      if (rest.startsWith('## ')) return { type: 'heading-2', children: parseInlineText(rest.slice(3)) };
      if (rest.startsWith('# ')) return { type: 'heading-1', children: parseInlineText(rest.slice(2)) };
      break;
    case '>':
      if (rest.startsWith('> ')) return { type: 'block-quote', children: parseInlineText(rest.slice(2)) };
      break;
    case '-':
      if (DIVIDER_RE.test(rest.trim())) return { type: 'divider', children: [{ text: '' }] };
      return parseDashItem(rest, indentOf(spaces)) ?? paragraph(line);
    case '*':
      if (rest[1] === ' ')
        return { type: 'list-item', indent: indentOf(spaces), children: parseInlineText(rest.slice(2)) };
      break;
    default: {
      const numbered = NUMBERED_RE.exec(rest);
      if (numbered) {
        const children = parseInlineText(rest.slice(numbered[0].length));
        return { type: 'numbered-list-item', indent: indentOf(spaces), children };
      }
      // A divider may follow a tab or other blanks.
      if (LEADING_BLANK_RE.test(rest) && DIVIDER_RE.test(rest.trim()))
        return { type: 'divider', children: [{ text: '' }] };
    }
  }
  return paragraph(line);
}

/** Question, to-do and list items; null for any other line that begins with "-". */
function parseDashItem(rest: string, indent: number): BlockElement | null {
  if (rest.startsWith('- [?]')) {
    const text = rest.slice(rest.charCodeAt(5) === 32 ? 6 : 5);
    return { type: 'question-item', indent, children: parseInlineText(text) };
  }
  const mark = rest.charAt(3);
  if (rest.startsWith('- [') && rest.startsWith('] ', 4) && ' xX'.includes(mark)) {
    return { type: 'todo-item', checked: mark !== ' ', indent, children: parseInlineText(rest.slice(6)) };
  }
  if (rest[1] === ' ') return { type: 'list-item', indent, children: parseInlineText(rest.slice(2)) };
  return null;
}

/**
 * False when the line can be neither a fence, a details opening nor a table line: its first
 * character after spaces and tabs is printable ASCII other than a backtick, "<" or "|". A cheap
 * test, since most lines are ordinary ones.
 */
function mayOpenStructure(line: string): boolean {
  let i = 0;
  let code = line.charCodeAt(0);
  while (code === 32 || code === 9) code = line.charCodeAt(++i);
  if (code <= 32 || code >= 127 || Number.isNaN(code)) return true;
  return code === 96 || code === 60 || code === 124;
}

interface Reader {
  lines: string[];
  /** A nested details block was flattened. */
  flattened: boolean;
  /** Closing line of a nested details block by the index of its opening line, once known. */
  closes: Map<number, number>;
}

/**
 * Parses lines [from, to) into blocks. When `starts` is given, the index of each block's first
 * line is pushed to it, one entry per block.
 */
function readBlocks(reader: Reader, from: number, to: number, out: BlockElement[], starts?: number[]): void {
  const { lines } = reader;
  let i = from;
  while (i < to) {
    starts?.push(i);
    const line = itemAt(lines, i);
    const open = mayOpenStructure(line) ? DETAILS_OPEN_RE.exec(line) : null;
    i = open ? readDetails(reader, i, to, open[1] ?? '', out) : readPlain(lines, i, to, out);
  }
}

/** Reads the block at line i, which opens no details block; returns the line after it. */
function readPlain(lines: string[], i: number, to: number, out: BlockElement[]): number {
  const line = itemAt(lines, i);
  if (!mayOpenStructure(line)) {
    out.push(parseLine(line));
    return i + 1;
  }
  const lang = openingFenceLang(line);
  if (lang !== null) return readCode(lines, i + 1, to, lang, out);
  if (isTableLine(line) && i + 1 < to && TABLE_ALIGN_RE.test(itemAt(lines, i + 1))) {
    let end = i + 2;
    while (end < to && isTableLine(itemAt(lines, end))) end++;
    out.push({ type: 'table', raw: lines.slice(i, end).join('\n'), children: [{ text: '' }] });
    return end;
  }
  out.push(parseLine(line));
  return i + 1;
}

/** Reads code from `from` to its closing fence, or to `to` when it is never closed. */
function readCode(lines: string[], from: number, to: number, lang: string, out: BlockElement[]): number {
  let end = from;
  while (end < to && !isClosingFence(itemAt(lines, end))) end++;
  out.push({
    type: 'code-block',
    ...(lang ? { lang } : {}),
    children: [{ text: lines.slice(from, end).join('\n') }],
  });
  return Math.min(end + 1, to);
}

/** Marks a nested opening line whose block is not closed within its parent. */
const UNCLOSED = -1;

/**
 * Index of the line that closes a details body starting at `from`, or `to` when none does. The
 * closing lines of the blocks nested in it are noted on the way, so that reading them again does
 * not scan the same lines once per level of nesting.
 */
function findDetailsEnd(reader: Reader, from: number, to: number): number {
  const { lines, closes } = reader;
  const nested: number[] = [];
  let inFence = false;
  for (let i = from; i < to; i++) {
    const line = itemAt(lines, i);
    if (inFence) {
      if (isClosingFence(line)) inFence = false;
    } else if (openingFenceLang(line) !== null) {
      inFence = true;
    } else if (DETAILS_OPEN_RE.test(line)) {
      nested.push(i);
    } else if (DETAILS_CLOSE_RE.test(line)) {
      const open = nested.pop();
      if (open === undefined) return i;
      closes.set(open, i);
    }
  }
  for (const open of nested) closes.set(open, UNCLOSED);
  return to;
}

interface DetailsLines {
  summary: string;
  /** The body's lines [start, end), without blank lines around them. */
  start: number;
  end: number;
  /** The line after the closing line. */
  next: number;
}

/** Splits the details block opened at line `open` into summary and body, within lines up to `to`. */
function detailsLines(reader: Reader, open: number, to: number): DetailsLines {
  const { lines } = reader;
  let start = open + 1;
  while (start < to && isBlank(itemAt(lines, start))) start++;
  let summary = '';
  const summaryLine = start < to ? SUMMARY_LINE_RE.exec(itemAt(lines, start)) : null;
  if (summaryLine) {
    summary = summaryLine[1] ?? '';
    start++;
  }
  const known = reader.closes.get(open);
  const close = known === undefined ? findDetailsEnd(reader, start, to) : known === UNCLOSED ? to : known;
  let end = close;
  while (start < end && isBlank(itemAt(lines, start))) start++;
  while (end > start && isBlank(itemAt(lines, end - 1))) end--;
  return { summary, start, end, next: Math.min(close + 1, to) };
}

function readDetails(reader: Reader, open: number, to: number, attrs: string, out: BlockElement[]): number {
  const { summary, start, end, next } = detailsLines(reader, open, to);
  const collapsed = !detailsIsOpen(attrs);
  const body = readFlatBody(reader, start, end);
  if (detailsIsSource(attrs, summary)) {
    out.push({ type: 'source', collapsed, children: body });
  } else {
    out.push({
      type: 'toggle',
      collapsed,
      children: [{ type: 'toggle-summary', children: parseInlineText(summary) }, ...body],
    });
  }
  return next;
}

/**
 * The blocks of a details body. Details blocks do not nest: a nested one gives way to a notice, its
 * summary (a toggle's) and its body, read the same way. Nested bodies are kept on a stack of line
 * ranges rather than by recursion, so that no depth of nesting can overflow the call stack.
 */
function readFlatBody(reader: Reader, from: number, to: number): BlockElement[] {
  const { lines } = reader;
  const out: BlockElement[] = [];
  const ranges = [{ i: from, to }];
  for (let range = ranges.at(-1); range; range = ranges.at(-1)) {
    if (range.i >= range.to) {
      ranges.pop();
      continue;
    }
    const line = itemAt(lines, range.i);
    const open = mayOpenStructure(line) ? DETAILS_OPEN_RE.exec(line) : null;
    if (!open) {
      range.i = readPlain(lines, range.i, range.to, out);
      continue;
    }
    reader.flattened = true;
    const nested = detailsLines(reader, range.i, range.to);
    range.i = nested.next;
    out.push(paragraph(NESTED_TOGGLE_NOTICE));
    if (!detailsIsSource(open[1] ?? '', nested.summary)) out.push(paragraph(nested.summary));
    if (nested.start < nested.end) ranges.push({ i: nested.start, to: nested.end });
    else out.push(paragraph(''));
  }
  if (out.length === 0) out.push(paragraph(''));
  return out;
}

/** The top-level blocks before question items are grouped, with the first line of each. */
export function parseTopLevel(lines: string[]): { blocks: BlockElement[]; starts: number[]; flattened: boolean } {
  const reader: Reader = { lines, flattened: false, closes: new Map() };
  const blocks: BlockElement[] = [];
  const starts: number[] = [];
  readBlocks(reader, 0, lines.length, blocks, starts);
  return { blocks, starts, flattened: reader.flattened };
}

/** From the first question item on, blocks go into one question set; source blocks follow it. */
function groupQuestionSet(blocks: BlockElement[]): BlockElement[] {
  const first = blocks.findIndex((b) => b.type === 'question-item');
  if (first < 0) return blocks;
  const rest = blocks.slice(first);
  return [
    ...blocks.slice(0, first),
    { type: 'question-set', children: rest.filter((b) => b.type !== 'source') },
    ...rest.filter((b) => b.type === 'source'),
  ];
}

// Flattened content is written as plain lines, which may read back as other blocks (a summary that
// looks like a heading, empty lines at the end of a body). Such a text is read on until its written
// form stops changing, so that a second read and write gives the same text as the first.
const MAX_SETTLE_PASSES = 4;

function parseOnce(text: string): { tree: BlockElement[]; flattened: boolean } {
  const top = parseTopLevel(text.split('\n'));
  return { tree: groupQuestionSet(top.blocks), flattened: top.flattened };
}

function parse(text: string): BlockElement[] {
  let result = parseOnce(text);
  let current = text;
  for (let pass = 0; result.flattened && pass < MAX_SETTLE_PASSES; pass++) {
    const written = slateToMd(result.tree);
    if (written === current) break;
    current = written;
    result = parseOnce(current);
  }
  return result.tree;
}

const cache = new Map<string, readonly BlockElement[]>();

/** The cached tree of the text, made the most recent; undefined when the text is not cached. */
function cached(text: string): readonly BlockElement[] | undefined {
  const hit = cache.get(text);
  if (hit) {
    cache.delete(text);
    cache.set(text, hit);
  }
  return hit;
}

/** The cached tree itself, shared by every caller: it must not be changed. */
export function mdToSlateReadonly(text: string): readonly BlockElement[] {
  const hit = cached(text);
  if (hit) return hit;
  const tree = parse(text);
  if (cache.size >= PARSE_CACHE_SIZE) cache.delete(cache.keys().next().value as string);
  cache.set(text, tree);
  return tree;
}

/** A tree the caller may change: a copy of the cached one, or a fresh parse that nobody shares. */
export function mdToSlate(text: string): BlockElement[] {
  const hit = cached(text);
  return hit ? cloneNodes(hit) : parse(text);
}

function cloneNodes<T extends MdNode>(nodes: readonly T[]): T[] {
  const out = new Array<T>(nodes.length);
  for (let i = 0; i < nodes.length; i++) {
    const copy = { ...itemAt(nodes, i) };
    if ('children' in copy) (copy as { children: MdNode[] }).children = cloneNodes(copy.children as MdNode[]);
    out[i] = copy;
  }
  return out;
}
