import { describe, expect, it } from 'vitest';
import { slateToMd } from './serialize';
import type { BlockElement, MdNode } from './types';

const p = (text: string): BlockElement => ({ type: 'paragraph', children: [{ text }] });
const summary = (text: string) => ({ type: 'toggle-summary' as const, children: [{ text }] });

describe('slateToMd', () => {
  it.each<[string, MdNode[], string]>([
    [
      'bare leaf and inline elements at block level',
      [
        { text: 'plain' },
        { type: 'card-ref', targetId: 'abcdef', children: [{ text: '' }] },
        { type: 'link', url: 'u', children: [{ text: 't' }] },
      ],
      'plain\n[[abcdef]]\n[t](u)',
    ],
    [
      'every numbered item as 1., indents clamped',
      [
        { type: 'numbered-list-item', indent: 7, children: [{ text: 'a' }] },
        { type: 'todo-item', checked: true, indent: 1, children: [{ text: 'b' }] },
      ],
      '        1. a\n  - [x] b',
    ],
    ['code block language', [{ type: 'code-block', lang: 'py', children: [{ text: 'x = 1' }] }], '```py\nx = 1\n```'],
    [
      'details with no body blocks',
      [{ type: 'toggle', collapsed: true, children: [summary('s')] }],
      '<details>\n<summary>s</summary>\n\n\n\n</details>',
    ],
    [
      'toggle inside source is flattened with the source notice',
      [
        {
          type: 'source',
          collapsed: false,
          children: [p('a'), { type: 'toggle', collapsed: false, children: [summary('inner'), p('b')] }],
        },
      ],
      '<details open data-tavik="source">\n<summary>原文</summary>\n\na\n（原文區不支援巢狀,內容已展平）\ninner\nb\n\n</details>',
    ],
    [
      'toggle inside toggle is flattened, source inside toggle is written whole',
      [
        {
          type: 'toggle',
          collapsed: false,
          children: [
            summary('o'),
            { type: 'toggle', collapsed: true, children: [summary('i'), p('b')] },
            { type: 'source', collapsed: true, children: [p('s')] },
          ],
        },
      ],
      '<details open>\n<summary>o</summary>\n\n（toggle 不支援巢狀,內容已展平）\ni\nb\n<details data-tavik="source">\n<summary>原文</summary>\n\ns\n\n</details>\n\n</details>',
    ],
  ])('%s', (_name, tree, expected) => {
    expect(slateToMd(tree)).toBe(expected);
  });
});
