// A card's text as a reader sees it, for previews: Markdown marks gone, card references as the referenced card's
// label, a front matter block left out, one line per block.
import { useCardStore } from '../../store';
import { leafText } from './inline';
import { mdToSlateReadonly } from './parse';
import { previewLabel } from './titles';
import type { BlockElement, InlineNode } from './types';

const FRONT_MATTER_RE = /^---[ \t]*\n[\s\S]*?\n---[ \t]*(?:\n|$)/;

function inlineText(nodes: readonly InlineNode[], labelOf: (id: string) => string): string {
  let text = '';
  for (const node of nodes) {
    if ('text' in node) text += node.text;
    else if (node.type === 'card-ref') text += labelOf(node.targetId);
    else text += leafText(node.children);
  }
  return text;
}

function blockLines(blocks: readonly BlockElement[], labelOf: (id: string) => string, out: string[]): void {
  for (const block of blocks) {
    switch (block.type) {
      case 'divider':
        break;
      case 'question-set':
      case 'source':
        blockLines(block.children, labelOf, out);
        break;
      case 'toggle':
        for (const child of block.children) {
          if (child.type === 'toggle-summary') out.push(inlineText(child.children, labelOf));
          else blockLines([child], labelOf, out);
        }
        break;
      case 'code-block':
        out.push(...leafText(block.children).split('\n'));
        break;
      case 'table':
        out.push(
          ...block.raw
            .split('\n')
            .filter((row) => !/^\s*\|?[\s:|-]+\|?\s*$/.test(row))
            .map(tableRow),
        );
        break;
      default:
        out.push(inlineText(block.children, labelOf));
    }
  }
}

const tableRow = (row: string) =>
  row
    .replace(/^\s*\|/, '')
    .replace(/\|\s*$/, '')
    .split('|')
    .map((cell) => cell.trim())
    .join(' ');

const storeLabel = (id: string) => previewLabel(useCardStore.getState().cards.get(id)?.md);

/** The non-blank lines of the card as read, whitespace folded within each line. */
export function previewLines(md: string, labelOf: (id: string) => string = storeLabel): string[] {
  const lines: string[] = [];
  blockLines(mdToSlateReadonly(md.replace(FRONT_MATTER_RE, '')), labelOf, lines);
  return lines.map((line) => line.replace(/\s+/gu, ' ').trim()).filter((line) => line !== '');
}
