import { describe, expect, it } from 'vitest';
import { firstLineTitle, previewLabel, stripSourceSections } from './titles';

describe('firstLineTitle', () => {
  it.each([
    ['', ''],
    ['\n  \n', ''],
    ['\n  ## Heading  \nmore', 'Heading'],
    ['- bullet', 'bullet'],
    ['* > quoted bullet', 'quoted bullet'],
    ['#  - x', 'x'],
    ['-no blank', '-no blank'],
  ])('%j', (md, expected) => {
    expect(firstLineTitle(md)).toBe(expected);
  });
});

describe('previewLabel', () => {
  it.each([
    ['no card', undefined, '未知卡片'],
    ['empty text', '', '空白卡片'],
    ['bare heading marker', '#  \nsecond', '空白卡片'],
    ['heading marks dropped, bullet kept', '\n## - Title', '- Title'],
    ['21 Han characters', '一二三四五六七八九十一二三四五六七八九十一', '一二三四五六七八九十一二三四五六七八九十…'],
    ['20 characters stay whole', 'abcdefghijklmnopqrst', 'abcdefghijklmnopqrst'],
    ['no half of a surrogate pair', 'abcdefghijklmnopqrs😀x', 'abcdefghijklmnopqrs…'],
  ])('%s', (_name, md, expected) => {
    expect(previewLabel(md)).toBe(expected);
  });
});

describe('stripSourceSections', () => {
  it.each([
    ['only a source block', '<details open data-tavik="source">\n<summary>原文</summary>\n\nq\n\n</details>', ''],
    [
      'details blocks and dividers go, nested ones counted',
      '# T\n---\n<details>\n<details>\n</details>\nstill inside\n</details>\n\n\n\nafter\n</details>',
      '# T\n\nafter',
    ],
    ['fenced code at the top stays whole', 'a\n```\n<details>\n---\n```\nb', 'a\n```\n<details>\n---\n```\nb'],
    ['a fence inside details hides its closing line', '<details>\n```\n</details>\n```\n</details>\nkept', 'kept'],
  ])('%s', (_name, md, expected) => {
    expect(stripSourceSections(md)).toBe(expected);
  });
});
