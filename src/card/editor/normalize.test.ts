import { describe, expect, it } from 'vitest';
import { Editor } from 'slate';
import type { BlockElement } from '../markdown';
import { createCardEditor } from './createCardEditor';

const p = (text = ''): BlockElement => ({ type: 'paragraph', children: [{ text }] });
const q = (text: string): BlockElement => ({ type: 'question-item', indent: 0, children: [{ text }] });
const summary = (text = '') => ({ type: 'toggle-summary' as const, children: [{ text }] });
const toggle = (...children: BlockElement['children']): BlockElement =>
  ({ type: 'toggle', collapsed: false, children }) as BlockElement;
const source = (...children: BlockElement[]): BlockElement => ({ type: 'source', collapsed: false, children });
const set = (...children: BlockElement[]): BlockElement => ({ type: 'question-set', children });

function normalized(blocks: BlockElement[]): unknown {
  const editor = createCardEditor({});
  editor.children = blocks;
  Editor.normalize(editor, { force: true });
  return editor.children;
}

describe('normalisation keeps the card structure', () => {
  it.each<[string, BlockElement[], BlockElement[]]>([
    ['a toggle without its summary gets an empty one back', [toggle(p('body'))], [toggle(summary(), p('body'))]],
    ['a toggle with only a summary gets an empty body', [toggle(summary('s'))], [toggle(summary('s'), p())]],
    [
      'a toggle inside a toggle becomes a paragraph',
      [toggle(summary(), toggle(summary('in'), p('x')))],
      [toggle(summary(), p('inx'))],
    ],
    ['an empty source block gets a paragraph', [source()], [source(p())]],
    ['a source block inside a source block becomes a paragraph', [source(source(p('x')))], [source(p('x'))]],
    ['a loose question item is wrapped in a set', [p('t'), q('a')], [p('t'), set(q('a'))]],
    ['an item above the set joins it first', [q('a'), set(q('b'))], [set(q('a'), q('b'))]],
    [
      'a paragraph below the set joins it, a source block stays out',
      [set(q('a')), p('x'), source(p('s'))],
      [set(q('a'), p('x')), source(p('s'))],
    ],
    ['a set without questions dissolves', [set(p('x'), p('y'))], [p('x'), p('y')]],
    ['a summary outside a toggle becomes a paragraph', [summary('s') as unknown as BlockElement], [p('s')]],
  ])('%s', (_name, input, expected) => {
    expect(normalized(input)).toEqual(expected);
  });
});
