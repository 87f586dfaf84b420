import { describe, expect, it } from 'vitest';
import type { Card } from '../../store';
import { mdToSlate } from './parse';
import {
  answerQuestionInMd,
  cardLayout,
  computeNumberedIndex,
  isQuestionSet,
  newQuestionSetMd,
  noteStatus,
  questionNumber,
  questionStats,
} from './structure';
import type { MdNode } from './types';

const source = (body: string) => `<details open data-tavik="source">\n<summary>原文</summary>\n\n${body}\n\n</details>`;
const card = (md: string): Card => ({ id: 'c1', md, metadata: {}, createdAt: 0, updatedAt: 0 });

describe('noteStatus', () => {
  it.each([
    ['no source block', '# T\n- note', null],
    ['title, note and source content', `# T\n- note\n${source('quoted')}`, 'done'],
    ['empty source block', `# T\n- note\n${source('')}`, 'draft'],
    ['source found by its summary only', '# T\n1. note\n<details>\n<summary> 原文 </summary>\nq\n</details>', 'done'],
    ['second-level heading is no title', `## T\n- note\n${source('q')}`, 'draft'],
    ['indented title counts', `  # T\n- note\n${source('q')}`, 'done'],
    ['bare bullet is no note', `# T\n- \n${source('q')}`, 'draft'],
    [
      'note line inside a toggle counts, its title does not',
      `<details>\n<summary>s</summary>\n# T\n- [x] n\n</details>\n${source('q')}`,
      'draft',
    ],
    [
      'note in a toggle and a title outside',
      `# T\n<details>\n<summary>s</summary>\n* n\n</details>\n${source('q')}`,
      'done',
    ],
    ['question items are notes', `# T\n- [?] why\n${source('q')}`, 'done'],
  ])('%s', (_name, md, expected) => {
    expect(noteStatus(md)).toBe(expected);
  });
});

describe('cardLayout', () => {
  it.each([
    ['source block', `x\n${source('')}`, 'note'],
    ['question item, even inside code', '```\n- [?] q\n```', 'qa'],
    ['title at the first character', '\n\n# Title\ntext', 'titled'],
    ['new blank card', '# \n', 'titled'],
    ['indented title', '  # Title', 'flat'],
    ['tag line', '#tag', 'flat'],
    ['new question set', newQuestionSetMd(), 'qa'],
  ])('%s', (_name, md, expected) => {
    expect(cardLayout(card(md))).toBe(expected);
  });

  it('is computed anew for a changed card record', () => {
    const before = card('plain');
    expect(cardLayout(before)).toBe('flat');
    expect(cardLayout({ ...before, md: '# T' })).toBe('titled');
  });
});

describe('question sets', () => {
  it('counts question lines at every indent and in code, answered by a reference', () => {
    const md = '- [?] a [[abcdef]]\n  - [?]b\n```\n- [?] c [[ghijkl]]\n```\n-\t[?] d [[abc]]';
    expect(isQuestionSet(md)).toBe(true);
    expect(questionStats(md)).toEqual({ total: 4, answered: 2 });
    expect(isQuestionSet('- [ ] todo\n-  [?] two blanks')).toBe(false);
  });

  it('numbers unindented question items only', () => {
    const [, set] = mdToSlate('intro\n- [?] a\n  - [?] sub\n- [?] b') as [MdNode, { children: MdNode[] }];
    expect(set.children.map((_, i) => questionNumber(set.children, i))).toEqual([1, 0, 2]);
  });

  it.each([
    ['appends to the n-th question', '- [?] a\n- [?] b  ', 2, 'target1', '- [?] a\n- [?] b [[target1]]'],
    ['keeps an existing reference', '- [?] a\n- [?] b [[target1]]', 2, 'target1', '- [?] a\n- [?] b [[target1]]'],
    [
      'never answers an indented question',
      '- [?] a\n  - [?] sub\n- [?] b',
      2,
      'target1',
      '- [?] a\n  - [?] sub\n- [?] b [[target1]]',
    ],
    ['too few questions', '- [?] a', 2, 'target1', '- [?] a'],
    [
      'skips question lines in code and details blocks',
      '```\n- [?] code\n```\n<details>\n<summary>s</summary>\n- [?] inside\n</details>\n- [?] real',
      1,
      'target1',
      '```\n- [?] code\n```\n<details>\n<summary>s</summary>\n- [?] inside\n</details>\n- [?] real [[target1]]',
    ],
    [
      'keeps the line ending of a CRLF text',
      '- [?] a \r\n- [?] b\r\n',
      1,
      'target1',
      '- [?] a [[target1]]\r\n- [?] b\r\n',
    ],
  ])('%s', (_name, md, n, target, expected) => {
    expect(answerQuestionInMd(md, n, target)).toBe(expected);
  });
});

describe('computeNumberedIndex', () => {
  const item = (indent: number): MdNode => ({ type: 'numbered-list-item', indent, children: [{ text: '' }] });
  const para: MdNode = { type: 'paragraph', children: [{ text: '' }] };

  it.each<[string, MdNode[], number[]]>([
    ['levels count apart', [item(0), item(1), item(1), item(0)], [1, 1, 2, 2]],
    ['another block restarts', [item(0), item(0), para, item(0)], [1, 2, 1, 1]],
    ['a shallower item stops a deeper run', [item(1), item(0), item(1)], [1, 1, 1]],
  ])('%s', (_name, blocks, expected) => {
    expect(blocks.map((_, i) => computeNumberedIndex(blocks, i))).toEqual(expected);
  });
});
