import { describe, expect, it } from 'vitest';
import { parseInlineText, serializeInlineText } from './inline';
import type { InlineNode } from './types';

const ref = (targetId: string) => ({ type: 'card-ref', targetId, children: [{ text: '' }] });
const link = (url: string, text: string) => ({ type: 'link', url, children: [{ text }] });

describe('parseInlineText', () => {
  it.each<[string, string, InlineNode[]]>([
    ['empty line', '', [{ text: '' }]],
    ['only a reference', '[[abc-_1]]', [{ text: '' }, ref('abc-_1') as InlineNode, { text: '' }]],
    ['five-character id is text', '[[abcde]]', [{ text: '[[abcde]]' }]],
    ['id with another character is text', '[[abc.def]]', [{ text: '[[abc.def]]' }]],
    ['reference inside code stays code', '`[[abcdef]]`', [{ text: '[[abcdef]]', code: true }]],
    ['highlight holding = is literal', '==a=b==', [{ text: '==a=b==' }]],
    ['strikethrough holding ~ is literal', '~~a~b~~', [{ text: '~~a~b~~' }]],
    ['lone bold delimiter is literal', 'a ** b', [{ text: 'a ** b' }]],
    ['bold italic', '***x***', [{ text: 'x', bold: true, italic: true }]],
    ['coloured highlight', '==[o]x==', [{ text: 'x', highlight: true, highlightColor: 'orange' }]],
    ['green code is the default', '==[g]x==', [{ text: 'x', highlight: true }]],
    ['unknown code is content', '==[z]x==', [{ text: '[z]x', highlight: true }]],
    [
      'leftmost construct wins, marks accumulate',
      'a **b *c* d** e',
      [
        { text: 'a ' },
        { text: 'b ', bold: true },
        { text: 'c', bold: true, italic: true },
        { text: ' d', bold: true },
        { text: ' e' },
      ],
    ],
    [
      'marks are dropped on references and links, link text literal',
      '**[[abcdef]]** [**x**](http://a)',
      [{ text: '' }, ref('abcdef') as InlineNode, { text: ' ' }, link('http://a', '**x**') as InlineNode, { text: '' }],
    ],
    [
      'angle link and adjacent elements get empty leaves between',
      '<https://a.b>[[abcdef]]',
      [
        { text: '' },
        link('https://a.b', 'https://a.b') as InlineNode,
        { text: '' },
        ref('abcdef') as InlineNode,
        { text: '' },
      ],
    ],
    ['angle form needs http(s)', '<ftp://a>', [{ text: '<ftp://a>' }]],
    ['link target stops at whitespace', '[a](b c)', [{ text: '[a](b c)' }]],
    ['empty link text or target is text', '[](x) [a]() <http://>', [{ text: '[](x) [a]() <http://>' }]],
    [
      'link text runs from the first of several openers',
      '[[a](b)',
      [{ text: '' }, link('b', '[a') as InlineNode, { text: '' }],
    ],
    [
      'an address cut by whitespace leaves the next one readable',
      '<http://a <https://b>',
      [{ text: '<http://a ' }, link('https://b', 'https://b') as InlineNode, { text: '' }],
    ],
  ])('%s', (_name, text, expected) => {
    expect(parseInlineText(text)).toEqual(expected);
  });

  it('reads nested marks down to the innermost run', () => {
    const nodes = parseInlineText('~~==***a **b *`c`* d** e***==~~');
    const outer = { strikethrough: true, highlight: true, bold: true, italic: true };
    expect(nodes).toEqual([
      { text: 'a ', ...outer },
      { text: 'b ', ...outer },
      { text: 'c', ...outer, code: true },
      { text: ' d', ...outer },
      { text: ' e', ...outer },
    ]);
  });
});

describe('serializeInlineText', () => {
  it.each<[string, InlineNode[], string]>([
    [
      'marks inside out',
      [{ text: 'x', bold: true, italic: true, strikethrough: true, code: true, highlight: true }],
      '**==~~*`x`*~~==**',
    ],
    ['highlight colour code', [{ text: 'x', highlight: true, highlightColor: 'blue' }], '==[b]x=='],
    ['underline is not written', [{ text: 'x', underline: true }], 'x'],
    ['empty marked leaf is bare delimiters', [{ text: '', bold: true }], '****'],
    ['link text equal to target', [link('https://a', 'https://a') as InlineNode], '<https://a>'],
    ['link text equal to a non-http target', [link('a.b', 'a.b') as InlineNode], '[a.b](a.b)'],
    [
      'neighbours sharing a mark',
      [
        { text: 'a', bold: true },
        { text: 'b', bold: true, italic: true },
      ],
      '**a*****b***',
    ],
  ])('%s', (_name, nodes, expected) => {
    expect(serializeInlineText(nodes)).toBe(expected);
  });

  it('neighbours sharing a mark read back to the same leaves', () => {
    const nodes: InlineNode[] = [
      { text: 'a', bold: true },
      { text: 'b', bold: true, italic: true },
    ];
    expect(parseInlineText(serializeInlineText(nodes))).toEqual(nodes);
  });
});
