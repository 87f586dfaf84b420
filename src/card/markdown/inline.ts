// Inline content of one line: marked text runs, card references and links.
import type { CSSProperties } from 'react';
import { itemAt } from '../../lib';
import { linkFinder } from './inlineLinks';
import type { HighlightColor, InlineNode, LinkElement, TextLeaf } from './types';

export const HIGHLIGHT_BG: Record<HighlightColor, string> = {
  green: '#cbecdc',
  yellow: '#fff59d',
  blue: '#cfe5ff',
  pink: '#fecdd3',
  orange: '#fed7aa',
};

/** Code letters written after "==" ; green, the default, is written without one. */
export const HIGHLIGHT_CODE: Record<HighlightColor, string> = {
  green: 'g',
  yellow: 'y',
  blue: 'b',
  pink: 'p',
  orange: 'o',
};

export const HIGHLIGHT_FROM_CODE: Record<string, HighlightColor> = Object.fromEntries(
  Object.entries(HIGHLIGHT_CODE).map(([color, code]) => [code, color as HighlightColor]),
);

/** The coloured box overhangs the text by its padding without moving it. */
export const HIGHLIGHT_MARK_STYLE: CSSProperties = {
  padding: '0 2px',
  margin: '0 -2px',
  borderRadius: 2,
};

export const MAX_MARK_DEPTH = 6;

type Marks = Omit<TextLeaf, 'text'>;

// One alternation per mark construct and the card reference, in precedence order: at one position
// the first that matches wins. Links come after all of them and are found by `linkFinder`.
const MARK_RE = new RegExp(
  [
    /\*\*\*([^\n]+?)\*\*\*/.source,
    /\*\*([^\n]+?)\*\*/.source,
    /==(?:\[([gybpo])\])?([^\n=]+)==/.source,
    /~~([^\n~]+)~~/.source,
    /\*([^\n*]+)\*/.source,
    /`([^`\n]+)`/.source,
    /\[\[([A-Za-z0-9_-]{6,})\]\]/.source,
  ].join('|'),
  'g',
);

const ANGLE_LINK_RE = /^https?:\/\/[^>\s]+$/;

// Nothing is escaped, so a marked line can be written in a form that reads back differently: marks
// dropped around a reference or link free their delimiters, and delimiters left in a marked run pair
// up anew. Such a line is read on until its written form stops changing; one that keeps changing
// stays plain text. Either way a second read and write gives the same text as the first.
const MAX_SETTLE_PASSES = 4;

/** Characters that every inline construct begins with. */
const CONSTRUCT_START_RE = /[*=~`[<]/;

export function parseInlineText(text: string): InlineNode[] {
  if (!CONSTRUCT_START_RE.test(text)) return [{ text }];
  let result = parseInlineOnce(text);
  if (!result.marked) return result.nodes;
  let current = text;
  for (let pass = 0; pass < MAX_SETTLE_PASSES; pass++) {
    const written = serializeInlineText(result.nodes);
    if (written === current) return result.nodes;
    current = written;
    result = parseInlineOnce(current);
  }
  return [{ text }];
}

interface InlineParse {
  nodes: InlineNode[];
  /** Some mark construct was read. */
  marked: boolean;
}

function parseInlineOnce(text: string): InlineParse {
  const result: InlineParse = { nodes: [], marked: false };
  parseInlineInto(text, {}, 0, result);
  result.nodes = completeInline(result.nodes);
  return result;
}

function pushText(out: InlineNode[], text: string, marks: Marks): void {
  if (text) out.push({ text, ...marks });
}

function parseInlineInto(text: string, marks: Marks, depth: number, result: InlineParse): void {
  const out = result.nodes;
  if (depth >= MAX_MARK_DEPTH) {
    pushText(out, text, marks);
    return;
  }
  const nextLink = linkFinder(text);
  let pos = 0;
  // A found construct stays the leftmost one until the read passes its start: whether one matches at
  // a position does not depend on where the search began.
  let mark = nextMark(text, pos);
  let link = nextLink(pos);
  for (;;) {
    if (mark && mark.index < pos) mark = nextMark(text, pos);
    if (link && link.index < pos) link = nextLink(pos);
    // At one position a card reference comes before a link.
    if (link && (!mark || link.index < mark.index)) {
      pushText(out, text.slice(pos, link.index), marks);
      out.push(linkElement(link.url, link.text));
      pos = link.end;
      continue;
    }
    const m = mark;
    if (!m) break;
    pushText(out, text.slice(pos, m.index), marks);
    pos = m.index + m[0].length;
    if (m[8] === undefined) result.marked = true;
    if (m[1] !== undefined) parseInlineInto(m[1], { ...marks, bold: true, italic: true }, depth + 1, result);
    else if (m[2] !== undefined) parseInlineInto(m[2], { ...marks, bold: true }, depth + 1, result);
    else if (m[4] !== undefined) {
      const color = m[3] ? HIGHLIGHT_FROM_CODE[m[3]] : undefined;
      const next: Marks = { ...marks, highlight: true };
      if (color && color !== 'green') next.highlightColor = color;
      else delete next.highlightColor;
      parseInlineInto(m[4], next, depth + 1, result);
    } else if (m[5] !== undefined) parseInlineInto(m[5], { ...marks, strikethrough: true }, depth + 1, result);
    else if (m[6] !== undefined) parseInlineInto(m[6], { ...marks, italic: true }, depth + 1, result);
    else if (m[7] !== undefined) out.push({ text: m[7], ...marks, code: true });
    else out.push({ type: 'card-ref', targetId: itemAt(m, 8), children: [{ text: '' }] });
  }
  pushText(out, text.slice(pos), marks);
}

function nextMark(text: string, from: number): RegExpExecArray | null {
  MARK_RE.lastIndex = from;
  return MARK_RE.exec(text);
}

function linkElement(url: string, text: string): LinkElement {
  return { type: 'link', url, children: [{ text }] };
}

function isText(node: InlineNode): node is TextLeaf {
  return !('type' in node);
}

function endsWithText(nodes: InlineNode[]): boolean {
  const last = nodes.at(-1);
  return last !== undefined && isText(last);
}

/** Inline content begins and ends with a text leaf and has one between any two elements. */
function completeInline(nodes: InlineNode[]): InlineNode[] {
  const out: InlineNode[] = [];
  for (const node of nodes) {
    if (!isText(node) && !endsWithText(out)) out.push({ text: '' });
    out.push(node);
  }
  if (!endsWithText(out)) out.push({ text: '' });
  return out;
}

export function leafText(nodes: readonly InlineNode[]): string {
  let s = '';
  for (const node of nodes) s += isText(node) ? node.text : leafText(node.children);
  return s;
}

function serializeLeaf(leaf: TextLeaf): string {
  let s = leaf.text;
  if (leaf.code) s = '`' + s + '`';
  if (leaf.italic) s = '*' + s + '*';
  if (leaf.strikethrough) s = '~~' + s + '~~';
  if (leaf.highlight) {
    const color = leaf.highlightColor;
    const code = color && color !== 'green' ? HIGHLIGHT_CODE[color] : undefined;
    s = (code ? `==[${code}]` : '==') + s + '==';
  }
  if (leaf.bold) s = '**' + s + '**';
  return s;
}

function serializeLink(link: LinkElement): string {
  const text = leafText(link.children);
  if (text === link.url && ANGLE_LINK_RE.test(link.url)) return `<${link.url}>`;
  return `[${text}](${link.url})`;
}

/** Nothing is escaped: delimiter characters in a leaf are written as they are. */
export function serializeInline(node: InlineNode): string {
  if (isText(node)) return serializeLeaf(node);
  if (node.type === 'card-ref') return `[[${node.targetId}]]`;
  return serializeLink(node);
}

export function serializeInlineText(nodes: readonly InlineNode[]): string {
  let s = '';
  for (const node of nodes) s += serializeInline(node);
  return s;
}
