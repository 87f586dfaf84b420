import { describe, expect, it } from 'vitest';
import { cutUnits, cutUnitsWithEllipsis } from './text';

describe('cutUnits', () => {
  it.each([
    ['short text stays whole', 'abc', 5, 'abc'],
    ['exact length stays whole', 'abcde', 5, 'abcde'],
    ['plain cut', 'abcdef', 3, 'abc'],
    ['cut between the halves of a pair drops the high half', 'ab😀cd', 3, 'ab'],
    ['cut right after a pair keeps it', 'ab😀cd', 4, 'ab😀'],
    ['a lone high surrogate at the cut stays (nothing to pair)', 'ab\ud83dxy', 3, 'ab\ud83d'],
    ['zero', 'abc', 0, ''],
    ['negative counts as zero', 'abc', -2, ''],
    ['Han text counts one unit per character', '卡片盒子', 2, '卡片'],
  ])('%s', (_name, text, max, expected) => {
    expect(cutUnits(text, max)).toBe(expected);
  });
});

describe('cutUnitsWithEllipsis', () => {
  it.each([
    ['short text gets no ellipsis', 'abc', 3, 'abc'],
    ['long text is cut and marked', 'abcdef', 3, 'abc…'],
    ['a split pair is not left behind', '😀😀', 3, '😀…'],
  ])('%s', (_name, text, max, expected) => {
    expect(cutUnitsWithEllipsis(text, max)).toBe(expected);
  });
});
