// Block tree to card text, in the one written form of every block.
import { leafText, serializeInline, serializeInlineText } from './inline';
import { NESTED_SOURCE_NOTICE, NESTED_TOGGLE_NOTICE, SOURCE_SUMMARY } from './patterns';
import { MAX_INDENT, type InlineNode, type MdNode, type SourceElement, type ToggleElement } from './types';

/** Where a block is written: details blocks inside details blocks are written flat. */
type Context = 'top' | 'toggle' | 'source';

export function slateToMd(nodes: readonly MdNode[]): string {
  return writeBlocks(nodes, 'top');
}

function writeBlocks(nodes: readonly MdNode[], context: Context): string {
  return nodes.map((node) => writeNode(node, context)).join('\n');
}

function indentation(indent: number): string {
  const level = Math.max(0, Math.min(MAX_INDENT, Math.floor(indent) || 0));
  return '  '.repeat(level);
}

function inline(children: readonly MdNode[]): string {
  // A tree from elsewhere may lack children; it still writes.
  return serializeInlineText((children ?? []) as InlineNode[]);
}

function writeNode(node: MdNode, context: Context): string {
  if (!('type' in node)) return node.text;
  switch (node.type) {
    case 'heading-1':
      return '# ' + inline(node.children);
    case 'heading-2':
      return '## ' + inline(node.children);
    case 'heading-3':
      return '### ' + inline(node.children);
    case 'block-quote':
      return '> ' + inline(node.children);
    case 'divider':
      return '---';
    case 'list-item':
      return indentation(node.indent) + '- ' + inline(node.children);
    case 'numbered-list-item':
      return indentation(node.indent) + '1. ' + inline(node.children);
    case 'todo-item':
      return indentation(node.indent) + (node.checked ? '- [x] ' : '- [ ] ') + inline(node.children);
    case 'question-item':
      return indentation(node.indent) + '- [?] ' + inline(node.children);
    case 'question-set':
      return writeBlocks(node.children, context);
    case 'code-block':
      return '```' + (node.lang ?? '') + '\n' + leafText(node.children) + '\n```';
    case 'table':
      return node.raw;
    case 'toggle':
      if (context === 'top') return writeToggle(node);
      return writeFlat(node, context);
    case 'source':
      if (context !== 'source') return writeSource(node);
      return writeFlat(node, context);
    case 'card-ref':
    case 'link':
      return serializeInline(node);
    default:
      return inline(node.children);
  }
}

function splitToggle(toggle: ToggleElement): { summary: readonly MdNode[]; body: readonly MdNode[] } {
  const [first, ...rest] = toggle.children;
  if (first?.type === 'toggle-summary') return { summary: first.children, body: rest };
  return { summary: [], body: toggle.children };
}

function writeDetails(openLine: string, summary: string, body: readonly MdNode[], context: Context): string {
  const bodyText = body.length ? writeBlocks(body, context) : '';
  return `${openLine}\n<summary>${summary}</summary>\n\n${bodyText}\n\n</details>`;
}

function writeToggle(toggle: ToggleElement): string {
  const { summary, body } = splitToggle(toggle);
  return writeDetails(toggle.collapsed ? '<details>' : '<details open>', inline(summary), body, 'toggle');
}

function writeSource(source: SourceElement): string {
  const open = source.collapsed ? '<details data-tavik="source">' : '<details open data-tavik="source">';
  return writeDetails(open, SOURCE_SUMMARY, source.children, 'source');
}

/** A nested details block: the notice line, then its summary (toggles only) and body, flat. */
function writeFlat(node: ToggleElement | SourceElement, context: Context): string {
  const notice = context === 'source' ? NESTED_SOURCE_NOTICE : NESTED_TOGGLE_NOTICE;
  const lines = [notice];
  let body: readonly MdNode[] = node.children;
  if (node.type === 'toggle') {
    const parts = splitToggle(node);
    lines.push(inline(parts.summary));
    body = parts.body;
  }
  for (const block of body) lines.push(writeNode(block, context));
  return lines.join('\n');
}
