// Pasted HTML into card text. The markup is parsed into an inert document (no script runs, nothing loads)
// and walked once (a large paste a slice at a time); headings, lists, quotations, code, tables, emphasis and links keep their form as far as
// the card text has one, in the order they stand in the page.

const BLOCK_TAGS = new Set([
  'p',
  'div',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'ul',
  'ol',
  'li',
  'blockquote',
  'pre',
  'table',
  'tr',
  'br',
  'section',
  'article',
  'header',
  'footer',
  'aside',
  'main',
  'figure',
]);
const SKIPPED_TAGS = new Set(['script', 'style', 'template', 'noscript', 'head', 'title', 'meta', 'link']);

// Deeper markup than this is read as plain text: a recursive walk of a hostile page must not overflow.
const MAX_DEPTH = 200;

export function isBlockElement(node: Node): boolean {
  return node.nodeType === 1 && BLOCK_TAGS.has((node as Element).tagName.toLowerCase());
}

function tag(el: Element): string {
  return el.tagName.toLowerCase();
}

function collapse(text: string): string {
  return text.replace(/\s+/g, ' ');
}

function plain(el: Element): string {
  return el.textContent ?? '';
}

// The card text has no escapes: a link's label cannot hold "]" and its target cannot hold ")" or white space.
function linkLabel(text: string): string {
  return text.replace(/\]/g, '］').replace(/\n/g, ' ');
}

function linkTarget(href: string): string {
  return href.replace(/[\s()]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0'));
}

function inline(node: Node, depth: number): string {
  if (node.nodeType === 3) return collapse(node.nodeValue ?? '');
  if (node.nodeType !== 1) return '';
  const el = node as Element;
  const name = tag(el);
  if (SKIPPED_TAGS.has(name)) return '';
  if (depth > MAX_DEPTH) return collapse(plain(el));
  const children = () => Array.from(el.childNodes, (c) => inline(c, depth + 1)).join('');
  switch (name) {
    case 'br':
      return '\n';
    case 'img':
      return el.getAttribute('alt') ?? '';
    case 'a': {
      const href = el.getAttribute('href');
      if (!href) return children().trim();
      const label = collapse(plain(el)).trim() || href;
      return `[${linkLabel(label)}](${linkTarget(href)})`;
    }
    case 'strong':
    case 'b':
      return `**${children()}**`;
    case 'em':
    case 'i':
      return `*${children()}*`;
    case 's':
    case 'del':
    case 'strike':
      return `~~${children()}~~`;
    case 'code':
      return el.closest('pre') ? plain(el) : '`' + plain(el) + '`';
    case 'mark':
      return `==${children()}==`;
    default:
      return children();
  }
}

function table(el: Element): string {
  const rows = Array.from(el.querySelectorAll('tr'))
    .map((tr) =>
      Array.from(tr.children)
        .filter((c) => tag(c) === 'th' || tag(c) === 'td')
        .map((c) => collapse(plain(c)).trim().replace(/\|/g, '｜')),
    )
    .filter((cells) => cells.length > 0);
  if (rows.length === 0) return '';
  const columns = Math.max(...rows.map((r) => r.length));
  const line = (cells: string[]) =>
    '| ' + [...cells, ...Array<string>(columns - cells.length).fill('')].join(' | ') + ' |';
  const [first = [], ...rest] = rows;
  return [line(first), '|' + ' --- |'.repeat(columns), ...rest.map(line)].join('\n');
}

// The block walk is a generator that pauses after each child it converts, so a large paste can be walked a
// slice at a time between frames; `finish` runs one to the end at once.
type Steps = Generator<void, string, void>;

function finish(steps: Steps): string {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

function* listItem(el: Element, listDepth: number, ordered: boolean, depth: number): Steps {
  const prefix = '  '.repeat(listDepth) + (ordered ? '1.' : '-');
  let text = '';
  const blocks: string[] = [];
  for (const child of Array.from(el.childNodes)) {
    if (child.nodeType === 1 && tag(child as Element) !== 'br' && isBlockElement(child)) {
      const name = tag(child as Element);
      const nested = name === 'ul' || name === 'ol';
      const out = yield* block(child as Element, nested ? listDepth + 1 : listDepth, ordered, depth + 1);
      if (out) blocks.push(out);
    } else {
      text += inline(child, depth + 1);
    }
  }
  return [`${prefix} ${text.trim().replace(/\n+/g, ' ')}`, ...blocks].join('\n');
}

/** Inline runs and blocks of a container, in document order; a br ends an inline run. */
function* container(el: Element, depth: number, listDepth: number): Steps {
  const parts: string[] = [];
  let buffer = '';
  const flush = () => {
    if (buffer.trim()) parts.push(buffer.trim());
    buffer = '';
  };
  for (const child of Array.from(el.childNodes)) {
    if (isBlockElement(child)) {
      flush();
      const out = yield* block(child as Element, listDepth, false, depth + 1);
      if (out) parts.push(out);
    } else {
      buffer += inline(child, depth + 1);
    }
    yield;
  }
  flush();
  return parts.join('\n');
}

function* block(el: Element, listDepth: number, ordered: boolean, depth = 0): Steps {
  const name = tag(el);
  if (depth > MAX_DEPTH) return collapse(plain(el)).trim();
  const children = () => Array.from(el.childNodes, (c) => inline(c, depth + 1)).join('');
  switch (name) {
    case 'h1':
    case 'h2':
    case 'h3':
      return `${'#'.repeat(Number(name[1]))} ${children().trim()}`;
    case 'h4':
    case 'h5':
    case 'h6':
      return `### ${children().trim()}`;
    case 'blockquote':
      return `> ${children().trim().replace(/\n+/g, ' ')}`;
    case 'pre': {
      const code = el.querySelector('code') ?? el;
      return ['```', plain(code).replace(/\n$/, ''), '```'].join('\n');
    }
    case 'table':
      return table(el);
    case 'ul':
    case 'ol': {
      const items: string[] = [];
      for (const li of Array.from(el.children)) {
        if (tag(li) === 'li') items.push(yield* listItem(li, listDepth, name === 'ol', depth + 1));
      }
      return items.join('\n');
    }
    case 'li':
      return yield* listItem(el, listDepth, ordered, depth);
    case 'br':
      return '';
    default:
      return yield* container(el, depth, listDepth);
  }
}

// The page's HTML parser takes time that grows much faster than the depth of nested tables (2,000 levels:
// most of a second). Markup nested that deep is no table a reader could follow, so its table tags are read
// as line breaks, which nest nothing and parse in linear time.
const MAX_TABLE_DEPTH = 32;
const TABLE_TAG_RE = /<\/?(?:table|thead|tbody|tfoot|tr|td|th)\b[^>]*>/gi;

function tableDepth(html: string): number {
  let depth = 0;
  let deepest = 0;
  for (const m of html.matchAll(/<(\/?)table\b/gi)) {
    depth = m[1] ? Math.max(0, depth - 1) : depth + 1;
    deepest = Math.max(deepest, depth);
  }
  return deepest;
}

function withShallowTables(html: string): string {
  return tableDepth(html) > MAX_TABLE_DEPTH ? html.replace(TABLE_TAG_RE, '<br>') : html;
}

function cardText(body: string): string {
  return body.replace(/\n{3,}/g, '\n\n').trim();
}

/** The card text of an HTML text; "" when it has no body. */
export function htmlToMd(html: string): string {
  const doc = new DOMParser().parseFromString(withShallowTables(html), 'text/html');
  if (!doc.body) return '';
  return cardText(finish(container(doc.body, 0, 0)));
}

// A large conversion runs in slices of about this many milliseconds, so the page gets a frame between them.
const SLICE_MS = 8;
// The parser's cost per character varies a hundredfold (deep nesting costs most), so each slice of markup is
// sized from how long the last one took, growing at most twofold, as the next markup may be costlier.
const PARSE_SLICE_CHARS = { first: 8 * 1024, min: 512, max: 64 * 1024 };

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/** Markup parsed a slice at a time into an inert document, which runs no script and loads nothing. */
async function parseInSlices(markup: string, pause: () => Promise<void>): Promise<Document> {
  const doc = document.implementation.createHTMLDocument('');
  doc.open();
  let size = PARSE_SLICE_CHARS.first;
  for (let at = 0; at < markup.length;) {
    const started = performance.now();
    // A slice never ends between the two halves of a surrogate pair.
    const end = isHighSurrogate(markup.charCodeAt(at + size - 1)) ? at + size + 1 : at + size;
    doc.write(markup.slice(at, end));
    at = end;
    const took = Math.max(performance.now() - started, 0.5);
    const next = Math.min((size * SLICE_MS) / took, size * 2);
    size = Math.round(Math.min(PARSE_SLICE_CHARS.max, Math.max(PARSE_SLICE_CHARS.min, next)));
    await pause();
  }
  doc.close();
  return doc;
}

/** As `htmlToMd`, but parses and walks in slices, calling `pause` between them so the page keeps drawing. */
export async function htmlToMdInSlices(html: string, pause: () => Promise<void>): Promise<string> {
  const doc = await parseInSlices(withShallowTables(html), pause);
  if (!doc.body) return '';
  const steps = container(doc.body, 0, 0);
  let sliceStart = performance.now();
  for (;;) {
    const step = steps.next();
    if (step.done) return cardText(step.value);
    if (performance.now() - sliceStart > SLICE_MS) {
      await pause();
      sliceStart = performance.now();
    }
  }
}
