import { describe, expect, it } from 'vitest';
import { mdToSlate, mdToSlateReadonly } from './parse';
import { slateToMd } from './serialize';
import type { BlockElement } from './types';
import { itemAt } from '../../lib';

const roundTrip = (text: string) => slateToMd(mdToSlate(text));

describe('written form comes back unchanged', () => {
  it.each([
    ['empty text', ''],
    ['trailing line feed', '# Title\n'],
    ['headings and quote', '# One\n## Two\n### Three\n> quoted'],
    ['lists at every indent', '- a\n  - b\n    - c\n        - deepest\n1. n\n  1. m\n- [ ] open\n- [x] done\n- [?] q'],
    ['divider and blank lines', 'a\n\n---\n\n\nb'],
    ['paragraph keeps leading spaces and tabs', '   spaced\n\t- tabbed'],
    ['code with language', '```ts\nconst a = 1;\n  ```x\n```'],
    ['empty code block', '```\n\n```'],
    ['table as written', '| a | b |\n|:--|--:|\n| 1 | 2 |\n|3'],
    [
      'toggle open and collapsed',
      '<details open>\n<summary>**Sum**</summary>\n\nbody\n- item\n\n</details>\n<details>\n<summary></summary>\n\n\n\n</details>',
    ],
    ['source block', '# T\n- n\n<details open data-tavik="source">\n<summary>原文</summary>\n\nquote\n\n</details>'],
    ['default card', '# \n- \n<details open data-tavik="source">\n<summary>原文</summary>\n\n\n\n</details>'],
    [
      'question set before source',
      '# Q\n- [?] one [[abcdef]]\n  - [?] sub\n<details data-tavik="source">\n<summary>原文</summary>\n\nx\n\n</details>',
    ],
    ['inline marks', '**b** *i* ~~s~~ `c` ==h== ==[y]y== ***bi*** ~~*si*~~ **==[p]*x*==**'],
    ['references and links', '[[abcdef]] [t](http://x.y) <https://a.b/c?d=1> [x](mailto:a@b)'],
    ['literal delimiters', 'a ** b *c == d ~~ [[abc]] [x] <nope>'],
    ['a tag is no heading', '#tag\n1.no\n- [ ]'],
  ])('%s', (_name, text) => {
    expect(roundTrip(text)).toBe(text);
  });
});

describe('other text is normalised', () => {
  it.each([
    ['heading marker indent dropped', '  # h\n > q\n  ---', '# h\n> q\n---'],
    ['long or blank-padded divider', '-----\n --- ', '---\n---'],
    ['star bullet', '* a', '- a'],
    ['any number becomes 1.', '3. a\n7. b', '1. a\n1. b'],
    ['capital X to-do', '- [X] done', '- [x] done'],
    ['question marker spacing', '- [?]q\n- [?]', '- [?] q\n- [?] '],
    ['odd and deep indents', '   - a\n          - b\n     1. c', '  - a\n        - b\n    1. c'],
    ['fence padding', '  ```  sql  \nselect\n   ```', '```sql\nselect\n```'],
    ['unclosed fence', '```sql\nselect 1\n- not a list', '```sql\nselect 1\n- not a list\n```'],
    ['empty code block', '```\n```', '```\n\n```'],
    [
      'details attributes, case, blanks and missing summary',
      '  <DETAILS class="x" OPEN>\n\n\n  <Summary>S</SUMMARY>\n\n\nbody\n\n\n  </Details>',
      '<details open>\n<summary>S</summary>\n\nbody\n\n</details>',
    ],
    ['details without summary', '<details>\nbody\n</details>', '<details>\n<summary></summary>\n\nbody\n\n</details>'],
    ['lone details at the end', 'a\n<details>', 'a\n<details>\n<summary></summary>\n\n\n\n</details>'],
    [
      'source recognised by summary',
      '<details open>\n<summary> 原文 </summary>\nq\n</details>',
      '<details open data-tavik="source">\n<summary>原文</summary>\n\nq\n\n</details>',
    ],
    [
      'source attribute with another summary',
      "<details data-tavik = 'source-x'>\n<summary>Other</summary>\nq\n</details>",
      '<details data-tavik="source">\n<summary>原文</summary>\n\nq\n\n</details>',
    ],
    [
      'source among questions moves below the set',
      '# T\n- [?] a\n<details data-tavik="source">\n<summary>原文</summary>\n\nsrc\n\n</details>\n- [?] b',
      '# T\n- [?] a\n- [?] b\n<details data-tavik="source">\n<summary>原文</summary>\n\nsrc\n\n</details>',
    ],
    ['mark order inside out', '*~~a~~* ==[g]g==', '~~*a*~~ ==g=='],
    ['bracket link equal to its target', '[https://a.b](https://a.b) [a.b](a.b)', '<https://a.b> [a.b](a.b)'],
    ['marks around a reference dropped', '**a [[abcdef]] b**', '**a **[[abcdef]]** b**'],
    [
      'CRLF lines',
      '# T\r\n- a\r\n---\r\n```\r\ncode\r\n```\r\nend\r\n',
      '# T\r\n- a\r\n---\n```\ncode\r\n```\nend\r\n',
    ],
  ])('%s', (_name, input, expected) => {
    const once = roundTrip(input);
    expect(once).toBe(expected);
    expect(roundTrip(once)).toBe(once);
  });
});

describe('parse', () => {
  it('gives one empty paragraph for the empty text', () => {
    expect(mdToSlate('')).toEqual([{ type: 'paragraph', children: [{ text: '' }] }]);
  });

  it.each([
    ['ten spaces cap at indent 4', '          - a', { type: 'list-item', indent: 4 }],
    ['three spaces give indent 1', '   - a', { type: 'list-item', indent: 1 }],
    [
      'empty box and a space is an empty to-do',
      '- [ ] ',
      { type: 'todo-item', checked: false, children: [{ text: '' }] },
    ],
    ['empty box without a space is a bullet', '- [ ]', { type: 'list-item', children: [{ text: '[ ]' }] }],
    ['hash without space is a paragraph', '#tag', { type: 'paragraph', children: [{ text: '#tag' }] }],
    ['digits without space are a paragraph', '1.x', { type: 'paragraph' }],
    ['table needs an alignment row', '| a |\n| b |', { type: 'paragraph' }],
  ])('%s', (_name, text, expected) => {
    expect(mdToSlate(text)[0]).toMatchObject(expected);
  });

  it('ends a toggle at its own closing line, not inside fenced code', () => {
    const tree = mdToSlate('<details open>\n<summary>s</summary>\n```\n</details>\n```\n</details>\nafter');
    expect(tree).toHaveLength(2);
    expect(tree[0]).toMatchObject({
      type: 'toggle',
      collapsed: false,
      children: [{ type: 'toggle-summary' }, { type: 'code-block', children: [{ text: '</details>' }] }],
    });
    expect(tree[1]).toMatchObject({ type: 'paragraph', children: [{ text: 'after' }] });
  });

  it('flattens nested details with a notice', () => {
    const text = [
      '<details>',
      '<summary>outer</summary>',
      'a',
      '<details open>',
      '<summary>inner</summary>',
      'b',
      '<details data-tavik="source">',
      'c',
      '</details>',
      '</details>',
      '</details>',
    ].join('\n');
    const [toggle] = mdToSlate(text);
    const notice = { type: 'paragraph', children: [{ text: '（toggle 不支援巢狀,內容已展平）' }] };
    expect(toggle).toEqual({
      type: 'toggle',
      collapsed: true,
      children: [
        { type: 'toggle-summary', children: [{ text: 'outer' }] },
        { type: 'paragraph', children: [{ text: 'a' }] },
        notice,
        { type: 'paragraph', children: [{ text: 'inner' }] },
        { type: 'paragraph', children: [{ text: 'b' }] },
        notice,
        { type: 'paragraph', children: [{ text: 'c' }] },
      ],
    });
  });

  it('flattens details nested ten thousand deep without running out of stack', () => {
    const tree = mdToSlate('<details>\n'.repeat(10_000) + 'x');
    const [toggle, rest] = [itemAt(tree, 0), tree.slice(1)];
    expect(rest).toEqual([]);
    const notice = { type: 'paragraph', children: [{ text: '（toggle 不支援巢狀,內容已展平）' }] };
    const empty = { type: 'paragraph', children: [{ text: '' }] };
    expect(toggle.children).toEqual([
      { type: 'toggle-summary', children: [{ text: '' }] },
      ...Array.from({ length: 9_999 }, () => [notice, empty]).flat(),
      { type: 'paragraph', children: [{ text: 'x' }] },
    ]);
  });

  it('groups question items with what follows them, source blocks after the set', () => {
    const tree = mdToSlate('intro\n- [?] a\npara\n<details>\n<summary>原文</summary>\ns\n</details>\n- [?] b');
    expect(tree.map((b) => b.type)).toEqual(['paragraph', 'question-set', 'source']);
    const set = tree[1] as Extract<BlockElement, { type: 'question-set' }>;
    expect(set.children.map((b) => b.type)).toEqual(['question-item', 'paragraph', 'question-item']);
  });

  it('shares the cached tree read-only and hands out independent copies', () => {
    const text = '# cached\n- item';
    expect(mdToSlateReadonly(text)).toBe(mdToSlateReadonly(text));
    const copy = mdToSlate(text);
    itemAt(itemAt(copy, 0).children as { text: string }[], 0).text = 'changed';
    expect(mdToSlate(text)).toEqual(mdToSlateReadonly(text));
    expect(slateToMd(mdToSlateReadonly(text))).toBe(text);
  });

  it('keeps the 1,000 most recently used texts', () => {
    const texts = Array.from({ length: 1000 }, (_, i) => `lru ${i}`);
    const trees = texts.map((t) => mdToSlateReadonly(t));
    const [oldest, second] = [itemAt(texts, 0), itemAt(texts, 1)];
    mdToSlate(oldest);
    mdToSlateReadonly('lru one more');
    expect(mdToSlateReadonly(oldest)).toBe(trees[0]);
    expect(mdToSlateReadonly(second)).not.toBe(trees[1]);
  });
});
