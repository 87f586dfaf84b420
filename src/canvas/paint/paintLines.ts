// The painter's own reading of a card text: one painted line per source line, made for painting many
// cards fast. It departs from the card dialect where a faithful reading would cost a block tree.

import {
  DETAILS_CLOSE_RE,
  DETAILS_OPEN_RE,
  HIGHLIGHT_FROM_CODE,
  SUMMARY_LINE_RE,
  TABLE_ALIGN_RE,
  detailsIsSource,
  parseTable,
  type ParsedTable,
  type HighlightColor,
  detailsIsOpen,
  isBlank,
} from '../../card';
import type { Card } from '../../store';

export type LineKind =
  | 'h1'
  | 'h2'
  | 'h3'
  | 'p'
  | 'list'
  | 'numbered'
  | 'todo'
  | 'quote'
  | 'divider'
  | 'sourceHead'
  | 'question'
  | 'subQuestion'
  | 'table';

export interface Span {
  readonly text: string;
  readonly bold?: boolean;
  readonly italic?: boolean;
  readonly code?: boolean;
  readonly highlight?: boolean;
  readonly highlightColor?: HighlightColor;
}

export interface PaintedLine {
  readonly kind: LineKind;
  readonly indent: number;
  readonly spans: readonly Span[];
  readonly checked?: boolean;
  readonly numberedIndex?: number;
  readonly refs?: readonly string[];
  readonly collapsed?: boolean;
  /** A table: its header, its rows and the columns' alignments, as the card renderer reads them. */
  readonly table?: ParsedTable;
}

export const MAX_MARK_DEPTH = 6;

type Flags = Omit<Span, 'text'>;

// Tried in this order at each position; every enclosed text is non-empty and as short as possible.
const INLINE_RE =
  /\*\*\*(.+?)\*\*\*|\*\*(.+?)\*\*|`([^`]+?)`|\*([^*]+?)\*|==(?:\[([gybpo])\])?([^=]+?)==|\[\[([A-Za-z0-9_-]+)(?:\|([^\]]+))?\]\]/g;
const CLEAN_RE = /~~|<details>|<details open>|<\/details>|<summary>|<\/summary>/gi;
const QUESTION_REF_RE = /\[\[[A-Za-z0-9_-]{6,}(?:\|[^\]]*)?\]\]/g;
const QUESTION_REF_ID_RE = /\[\[([A-Za-z0-9_-]{6,})(?:\|[^\]]*)?\]\]/g;

function pushText(out: Span[], text: string, flags: Flags): void {
  const clean = text.replace(CLEAN_RE, '');
  if (clean) out.push({ text: clean, ...flags });
}

function inline(text: string, flags: Flags, depth: number, out: Span[]): void {
  if (depth >= MAX_MARK_DEPTH) {
    if (text) out.push({ text, ...flags });
    return;
  }
  const re = new RegExp(INLINE_RE.source, 'g');
  let at = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    pushText(out, text.slice(at, m.index), flags);
    at = m.index + m[0].length;
    const [, boldItalic, bold, code, italic, colour, highlight, refId, refLabel] = m;
    if (boldItalic !== undefined) inline(boldItalic, { ...flags, bold: true, italic: true }, depth + 1, out);
    else if (bold !== undefined) inline(bold, { ...flags, bold: true }, depth + 1, out);
    else if (code !== undefined) out.push({ text: code, ...flags, code: true });
    else if (italic !== undefined) inline(italic, { ...flags, italic: true }, depth + 1, out);
    else if (highlight !== undefined) {
      const highlightColor = colour ? HIGHLIGHT_FROM_CODE[colour] : undefined;
      inline(highlight, { ...flags, highlight: true, ...(highlightColor ? { highlightColor } : {}) }, depth + 1, out);
    } else if (refId !== undefined) out.push({ text: refLabel ?? refId, ...flags });
  }
  pushText(out, text.slice(at), flags);
}

export function parseInline(text: string): Span[] {
  const out: Span[] = [];
  inline(text, {}, 0, out);
  return out;
}

const EMPTY_P: PaintedLine = { kind: 'p', indent: 0, spans: [] };
const HEADING_RE = /^(#{1,3}) (.*)$/;
const QUOTE_RE = /^> (.*)$/;
const QUESTION_RE = /^- \[\?\] ?(.*)$/;
const TODO_RE = /^- \[([ xX])\](?: (.*))?$/;
const NUMBERED_RE = /^\d+\. (.*)$/;
const LIST_RE = /^[-*+] (.*)$/;
const DIVIDER_RE = /^-{3,}$/;

const isTableLine = (line: string | undefined) => line !== undefined && line.trim().startsWith('|');

/** End (exclusive) of the table starting at line i: a table line, an alignment row and the table lines after it. */
function tableEndAt(lines: readonly string[], i: number): number {
  if (!isTableLine(lines[i]) || !TABLE_ALIGN_RE.test(lines[i + 1] ?? '')) return i;
  let end = i + 2;
  while (isTableLine(lines[end])) end++;
  return end;
}

export function parseLines(text: string): PaintedLine[] {
  const lines = text.split('\n');
  const out: PaintedLine[] = [];
  let numbered = 0;
  let questions = 0;
  let skipDepth = 0;
  let swallowSummary = false;
  let afterSummary = false;
  let bodyStart = -1;

  const emit = (kind: LineKind, indent: number, body: string, extra: Partial<PaintedLine> = {}) => {
    const trimmed = body.trim();
    if (!trimmed) {
      out.push(EMPTY_P);
      numbered = 0;
      return;
    }
    out.push({ kind, indent, spans: parseInline(trimmed), ...extra });
  };

  for (let i = 0; i < lines.length; i++) {
    const raw = lines[i]!;
    if (skipDepth > 0) {
      if (DETAILS_OPEN_RE.test(raw)) skipDepth++;
      else if (DETAILS_CLOSE_RE.test(raw)) skipDepth--;
      continue;
    }
    const open = DETAILS_OPEN_RE.exec(raw);
    if (open) {
      const attrs = open[1] ?? '';
      const isOpen = detailsIsOpen(attrs);
      let j = i + 1;
      while (j < lines.length && isBlank(lines[j]!)) j++;
      const summary = j < lines.length ? SUMMARY_LINE_RE.exec(lines[j]!) : null;
      if (detailsIsSource(attrs, summary?.[1] ?? '')) {
        out.push({ kind: 'sourceHead', indent: 0, spans: [], collapsed: !isOpen });
        numbered = 0;
        if (isOpen && summary) swallowSummary = true;
      }
      if (!isOpen) skipDepth = 1;
      continue;
    }
    if (DETAILS_CLOSE_RE.test(raw)) {
      if (bodyStart >= 0) {
        while (out.length > bodyStart && out[out.length - 1] === EMPTY_P) out.pop();
      }
      bodyStart = -1;
      continue;
    }
    if ((swallowSummary || afterSummary) && isBlank(raw)) continue;
    afterSummary = false;
    const summary = SUMMARY_LINE_RE.exec(raw);
    if (summary) {
      if (swallowSummary) swallowSummary = false;
      else {
        emit('p', 0, summary[1] ?? '');
        numbered = 0;
      }
      bodyStart = out.length;
      afterSummary = true;
      continue;
    }

    const tableEnd = tableEndAt(lines, i);
    if (tableEnd > i) {
      const table = parseTable(lines.slice(i, tableEnd).join('\n'));
      if (table) out.push({ kind: 'table', indent: 0, spans: [], table });
      numbered = 0;
      i = tableEnd - 1;
      continue;
    }

    const spaces = /^ */.exec(raw)![0].length;
    const indent = Math.min(4, Math.floor(spaces / 2));
    const line = raw.slice(spaces);
    if (DIVIDER_RE.test(line.trim())) {
      out.push({ kind: 'divider', indent: 0, spans: [] });
      numbered = 0;
      continue;
    }
    const heading = HEADING_RE.exec(line);
    if (heading) {
      emit(`h${heading[1]!.length}` as LineKind, indent, heading[2]!);
      numbered = 0;
      continue;
    }
    const quote = QUOTE_RE.exec(line);
    if (quote) {
      emit('quote', indent, quote[1]!);
      numbered = 0;
      continue;
    }
    const question = QUESTION_RE.exec(line);
    if (question) {
      const body = question[1]!.trim();
      const spans = parseInline(body.replace(QUESTION_REF_RE, '').trim());
      if (indent > 0) out.push({ kind: 'subQuestion', indent, spans });
      else {
        const refs = [...body.matchAll(QUESTION_REF_ID_RE)].map((m) => m[1]!);
        out.push({ kind: 'question', indent, spans, numberedIndex: ++questions, refs, checked: refs.length > 0 });
      }
      numbered = 0;
      continue;
    }
    const todo = TODO_RE.exec(line);
    if (todo) {
      emit('todo', indent, todo[2] ?? '', { checked: todo[1] !== ' ' });
      numbered = 0;
      continue;
    }
    const item = NUMBERED_RE.exec(line);
    if (item) {
      if (item[1]!.trim()) emit('numbered', indent, item[1]!, { numberedIndex: ++numbered });
      else emit('numbered', indent, '');
      continue;
    }
    const list = LIST_RE.exec(line);
    emit(list ? 'list' : 'p', indent, list ? list[1]! : line);
    numbered = 0;
  }
  return out;
}

const parsedCache = new WeakMap<Card, readonly PaintedLine[]>();

/** Every change of a card publishes a new card object, so the cache needs no invalidation. */
export function getParsedLines(card: Card): readonly PaintedLine[] {
  let lines = parsedCache.get(card);
  if (!lines) {
    lines = parseLines(card.md);
    parsedCache.set(card, lines);
  }
  return lines;
}
