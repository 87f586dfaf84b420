import { describe, expect, it } from 'vitest';
import { parseInline, parseLines, type PaintedLine } from './paintLines';

/** kind, indent and the joined text of each line. */
const brief = (lines: PaintedLine[]) => lines.map((l) => [l.kind, l.indent, l.spans.map((s) => s.text).join('')]);

describe('parseLines', () => {
  it('reads a table as one line of cells, as the card renderer does, and goes on after it', () => {
    const lines = parseLines('before\n| a | b |\n|---|--:|\n| 1 | 2 | 3 |\n| x |\nafter');
    expect(lines.map((l) => l.kind)).toEqual(['p', 'table', 'p']);
    expect(lines[1]!.table).toEqual({
      header: ['a', 'b'],
      aligns: [undefined, 'right'],
      rows: [
        ['1', '2'],
        ['x', ''],
      ],
    });
  });

  it.each([
    ['numbered items keep one running count whatever their indent', '1. a\n  2. b\n3. c', [1, 2, 3]],
    ['a paragraph restarts the count', '1. a\nx\n1. b', [1, undefined, 1]],
  ])('%s', (_, text, numbers) => {
    expect(parseLines(text).map((l) => l.numberedIndex)).toEqual(numbers);
  });

  it.each<[string, string, unknown[]]>([
    [
      'fence lines are ordinary lines and a heading inside stays a heading',
      '```\n# 標題\n```',
      [
        ['p', 0, '```'],
        ['h1', 0, '標題'],
        ['p', 0, '```'],
      ],
    ],
    [
      'a table line with no alignment row under it is a paragraph',
      '| a | b |\nnext',
      [
        ['p', 0, '| a | b |'],
        ['p', 0, 'next'],
      ],
    ],
    ['"+ " is a list item', '+ 項目', [['list', 0, '項目']]],
    [
      'leading spaces indent headings, quotes and paragraphs, at most 4 levels',
      '    ## 二\n  > 引\n            深',
      [
        ['h2', 2, '二'],
        ['quote', 1, '引'],
        ['p', 4, '深'],
      ],
    ],
    [
      'empty heading, list, numbered and todo items are empty paragraphs',
      '# \n- \n1. \n- [ ] ',
      [
        ['p', 0, ''],
        ['p', 0, ''],
        ['p', 0, ''],
        ['p', 0, ''],
      ],
    ],
    [
      'a closed toggle paints nothing, not even its summary',
      '<details>\n<summary>摘要</summary>\n內容\n</details>\n後',
      [['p', 0, '後']],
    ],
    [
      'an open toggle paints its summary as a paragraph, then its content',
      '<details open>\n<summary>摘要</summary>\n\n內容\n</details>',
      [
        ['p', 0, '摘要'],
        ['p', 0, '內容'],
      ],
    ],
    [
      'a nested closed block inside an open one is not painted',
      '<details open>\n<summary>外</summary>\n<details>\n<summary>內</summary>\n隱\n</details>\n見\n</details>',
      [
        ['p', 0, '外'],
        ['p', 0, '見'],
      ],
    ],
    ['strike marks are dropped', '~~刪~~ 字', [['p', 0, '刪 字']]],
    [
      'links written as text stay literal',
      '[文](https://a.example) <https://b.example>',
      [['p', 0, '[文](https://a.example) <https://b.example>']],
    ],
    ['a reference paints its id of any length, or its label', '[[abc]] [[abcdef12|標籤]]', [['p', 0, 'abc 標籤']]],
    ['summary tags outside a block paint their inner text', '<summary>說明</summary>', [['p', 0, '說明']]],
    ['three hyphens are a divider', '  ---  ', [['divider', 0, '']]],
    [
      'a sub-question is indented, unnumbered',
      '- [?] 問\n  - [?] 子問',
      [
        ['question', 0, '問'],
        ['subQuestion', 1, '子問'],
      ],
    ],
  ])('%s', (_, text, expected) => {
    expect(brief(parseLines(text))).toEqual(expected);
  });

  it('paints an open source block as a head, swallows its summary and trims empty lines before its end', () => {
    const lines = parseLines(
      '# 標\n- 點\n<details open data-tavik="source">\n<summary>原文</summary>\n\n出處\n\n\n</details>',
    );
    expect(brief(lines)).toEqual([
      ['h1', 0, '標'],
      ['list', 0, '點'],
      ['sourceHead', 0, ''],
      ['p', 0, '出處'],
    ]);
    expect(lines[2]!.collapsed).toBe(false);
  });

  it('paints a closed source block as a collapsed head without its content', () => {
    const lines = parseLines('筆記\n<details>\n<summary>原文</summary>\n出處\n</details>');
    expect(brief(lines)).toEqual([
      ['p', 0, '筆記'],
      ['sourceHead', 0, ''],
    ]);
    expect(lines[1]!.collapsed).toBe(true);
  });

  it('takes the references of a question out of its text as its answers', () => {
    const [q1, q2] = parseLines('- [?] 為何 [[abcdef]] [[ghijkl|答]]\n- [?] 未答 [[abc]]');
    expect(q1).toMatchObject({ kind: 'question', numberedIndex: 1, checked: true, refs: ['abcdef', 'ghijkl'] });
    expect(q1!.spans.map((s) => s.text).join('')).toBe('為何');
    // A three-character id is no reference: it stays in the text as its id.
    expect(q2).toMatchObject({ numberedIndex: 2, checked: false, refs: [] });
    expect(q2!.spans.map((s) => s.text).join('')).toBe('未答 abc');
  });

  it('never throws on unusual text', () => {
    const texts = [
      '',
      '\n\n\n',
      '<details>',
      '</details>\n</details>',
      '<details open>\n<details open>\n',
      '*'.repeat(1000),
      '='.repeat(999),
      '[['.repeat(500),
      'x'.repeat(100_000),
      '- [?]',
      '\u0000\uffff\ud800',
      '#'.repeat(50) + ' 標',
      '**'.repeat(20) + 'a' + '**'.repeat(20),
    ];
    for (const text of texts) expect(() => parseLines(text)).not.toThrow();
  });
});

describe('parseInline', () => {
  it.each<[string, unknown[]]>([
    ['***粗斜***', [{ text: '粗斜', bold: true, italic: true }]],
    [
      'a **b *c* d** e',
      [
        { text: 'a ' },
        { text: 'b ', bold: true },
        { text: 'c', bold: true, italic: true },
        { text: ' d', bold: true },
        { text: ' e' },
      ],
    ],
    ['`**code**`', [{ text: '**code**', code: true }]],
    [
      '==綠== ==[y]黃==',
      [{ text: '綠', highlight: true }, { text: ' ' }, { text: '黃', highlight: true, highlightColor: 'yellow' }],
    ],
    [
      '==[b]藍 **粗**==',
      [
        { text: '藍 ', highlight: true, highlightColor: 'blue' },
        { text: '粗', highlight: true, highlightColor: 'blue', bold: true },
      ],
    ],
    ['<details open>a</summary>', [{ text: 'a' }]],
    ['** **', [{ text: ' ', bold: true }]],
  ])('%s', (text, spans) => {
    expect(parseInline(text)).toEqual(spans);
  });

  it('stops parsing marks at a nesting depth of 6', () => {
    const spans = parseInline('**'.repeat(7) + 'x' + '**'.repeat(7));
    expect(spans.every((s) => s.text.length > 0)).toBe(true);
    expect(spans.map((s) => s.text).join('')).toContain('x');
  });
});
