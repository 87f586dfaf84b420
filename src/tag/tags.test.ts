import { beforeEach, describe, expect, it, vi } from 'vitest';
import { consumeInlineTags, extractCardTags, extractTags, isValidTag } from './tags';
import { registerTag, renameTag, unregisterTag, useTagStore } from './tagStore';

beforeEach(() => {
  useTagStore.setState({ registeredTags: new Set() });
});

describe('isValidTag', () => {
  it.each([
    ['ascii', 'idea_1-x', true],
    ['Han', '想法', true],
    ['katakana with the long vowel mark', 'ラーメン', true],
    ['hiragana', 'ひらがな', true],
    ['Han extension B (a surrogate pair)', '𠀀字', true],
    ['empty', '', false],
    ['blank inside', 'a b', false],
    ['CJK full stop', '想法。', false],
    ['corner bracket', '「引用', false],
    ['hash', 'a#b', false],
    ['full-width letters', 'ＡＢ', false],
  ])('%s', (_name, name, valid) => {
    expect(isValidTag(name)).toBe(valid);
  });
});

describe('extractTags', () => {
  it.each([
    ['start of text and after a blank', '#a text #b', ['a', 'b']],
    ['after an ASCII letter: no tag', 'abc#def', []],
    ['after a Han character: a tag', '中文#標籤', ['標籤']],
    ['two tags without a blank: only the first', '#one#two', ['one']],
    ['each once, in order of first appearance', '#b #a #b', ['b', 'a']],
    ['katakana with a long vowel is one tag', '#ラーメン', ['ラーメン']],
    ['CJK punctuation ends a tag', '今天#想法。明天#計畫、', ['想法', '計畫']],
    ['a lone hash', '# heading', []],
    ['digit-only names are not tags unless registered', 'issue #123 and #12a', ['12a']],
    ['fenced code is skipped, fence lines included', '```\n#code\n```\n#real', ['real']],
    ['an unclosed fence runs to the end', '#before\n  ```js\n#inside', ['before']],
    ['inline code is skipped', '`#x` and #y', ['y']],
    ['a link target is skipped, its text is searched', '[#label](http://x.test/#frag)', ['label']],
    ['after punctuation and after a line feed', '(#p)\n#q', ['p', 'q']],
    ['after a dash or underscore: no tag', 'a-#b _#c', []],
  ])('%s', (_name, text, expected) => {
    expect(extractTags(text)).toEqual(expected);
  });

  it('counts a digit-only name once it is registered, even for a text already cached', () => {
    expect(extractTags('see #2024')).toEqual([]);
    registerTag('2024');
    expect(extractTags('see #2024')).toEqual(['2024']);
    unregisterTag('2024');
    expect(extractTags('see #2024')).toEqual([]);
  });
});

describe('consumeInlineTags', () => {
  it.each([
    ['no tags: unchanged, trailing blanks kept', 'plain  \ntext', 'plain  \ntext', []],
    ['a tag between words goes with one blank', 'one #t two', 'one two', ['t']],
    ['a line holding only a tag becomes empty', 'title\n#t\nbody', 'title\n\nbody', ['t']],
    ['the same tag twice: both go', '#a #a rest', 'rest', ['a']],
    ['only one following blank or tab goes', 'x #a\t\ty', 'x \ty', ['a']],
    [
      'trailing blanks are trimmed on every line once a tag was found',
      'x #a  \n```\ncode   \n```',
      'x\n```\ncode\n```',
      ['a'],
    ],
    ['a tag that was a link whole text leaves it empty', '[#t](http://a.test) x', '[](http://a.test) x', ['t']],
    ['a tag in code stays while the same name outside goes', '`#t` #t', '`#t`', ['t']],
    ['a tag inside a fence stays', '#t\n```\n#t\n```', '\n```\n#t\n```', ['t']],
    ['the character before the hash stays', '中#想法 後', '中後', ['想法']],
  ])('%s', (_name, text, md, tags) => {
    expect(consumeInlineTags(text)).toEqual({ md, tags });
  });

  it('does not cut a longer name that holds a shorter tag', () => {
    registerTag('12');
    expect(consumeInlineTags('#12 #123')).toEqual({ md: '#123', tags: ['12'] });
  });

  it('removes tags one after another, so removing one can free the next', () => {
    expect(consumeInlineTags('#a#b #b')).toEqual({ md: '', tags: ['a', 'b'] });
  });
});

describe('a "#" that is escaped, in a URL or in a formula', () => {
  // Each text keeps its untaggable hashes; the real tags beside them are read and taken out alike.
  it.each([
    [
      'escaped hashes inside and outside a formula',
      '集合 $\\#A$ 的大小,寫作 \\#A。 #集合',
      '集合 $\\#A$ 的大小,寫作 \\#A。',
      ['集合'],
    ],
    ['an escaped backslash leaves the hash free', 'a \\\\#t b', 'a \\\\b', ['t']],
    [
      'a fragment after a slash',
      'https://example.org/guide/#getting-started #guide',
      'https://example.org/guide/#getting-started',
      ['guide'],
    ],
    ['a fragment right after a path', '#read http://a.test/page#part then', 'http://a.test/page#part then', ['read']],
    ['an autolink', '<https://a.test/x#a> #link', '<https://a.test/x#a>', ['link']],
    ['a URL without a scheme', '#w www.a.test/#frag', 'www.a.test/#frag', ['w']],
    [
      'a URL ends at a blank and at full-width punctuation',
      'see https://a.test/#x，#中文 #b',
      'see https://a.test/#x，',
      ['中文', 'b'],
    ],
    [
      'a tag written straight before a URL ends where the URL begins',
      '#標籤https://a.test/#x',
      'https://a.test/#x',
      ['標籤'],
    ],
    ['an inline formula', '$x_{#a}$ #real $y$', '$x_{#a}$ $y$', ['real']],
    ['a display formula over lines', '$$\n\\#b #c\n$$\n#d', '$$\n\\#b #c\n$$\n', ['d']],
    ['prices are no formula', '$5 #tag and $10', '$5 and $10', ['tag']],
    ['an escaped dollar opens no formula', '\\$ #a $', '\\$ $', ['a']],
  ])('%s', (_name, text, md, tags) => {
    expect(extractTags(text)).toEqual(tags);
    expect(consumeInlineTags(text)).toEqual({ md, tags });
  });
});

describe('extractCardTags', () => {
  it.each([
    ['missing', {}, []],
    ['not a list', { tags: 'x' }, []],
    ['a list', { tags: ['a', 'b'] }, ['a', 'b']],
  ])('%s', (_name, metadata, expected) => {
    expect(extractCardTags({ metadata })).toEqual(expected);
  });
});

describe('tag registry', () => {
  it('registers, renames and unregisters, publishing only on change', () => {
    const published = vi.fn();
    const stop = useTagStore.subscribe(published);
    registerTag('a');
    registerTag('a');
    renameTag('a', 'a');
    renameTag('missing', 'b');
    renameTag('a', 'c');
    unregisterTag('zzz');
    stop();
    expect([...useTagStore.getState().registeredTags]).toEqual(['b', 'c']);
    expect(published).toHaveBeenCalledTimes(3);
  });
});
