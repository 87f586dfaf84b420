import { describe, expect, it } from 'vitest';
import type { Descendant } from 'slate';
import { findMatches, foldCase } from './find';

const para = (...texts: string[]): Descendant => ({ type: 'paragraph', children: texts.map((text) => ({ text })) });

function spans(nodes: Descendant[], query: string): [string, number, number][] {
  return findMatches(nodes, query).map((r) => [r.anchor.path.join('.'), r.anchor.offset, r.focus.offset]);
}

describe('find in card', () => {
  it.each<[string, Descendant[], string, [string, number, number][]]>([
    [
      'case-insensitive',
      [para('ab Ab AB')],
      'AB',
      [
        ['0.0', 0, 2],
        ['0.0', 3, 5],
        ['0.0', 6, 8],
      ],
    ],
    [
      'occurrences do not overlap',
      [para('aaaa')],
      'aa',
      [
        ['0.0', 0, 2],
        ['0.0', 2, 4],
      ],
    ],
    ['never across two leaves', [para('fo', 'o')], 'foo', []],
    ['an empty query finds nothing', [para('x')], '', []],
    [
      'in document order across blocks',
      [para('x'), para('y x')],
      'x',
      [
        ['0.0', 0, 1],
        ['1.0', 2, 3],
      ],
    ],
    // "İ" lower-cases to two code units; folding must not shift the later hit.
    ['offsets stay put after a character whose lower case is longer', [para('İ abc')], 'abc', [['0.0', 2, 5]]],
  ])('%s', (_name, nodes, query, expected) => {
    expect(spans(nodes, query)).toEqual(expected);
  });

  it('folds case without changing the length', () => {
    expect(foldCase('İSTANBUL')).toHaveLength('İSTANBUL'.length);
    expect(foldCase('ÀB')).toBe('àb');
  });
});
