import { describe, expect, it, vi } from 'vitest';
import type { Card } from '../store';
import { buildCardFile, isConflictCopy, parseCardFile } from './cardFile';

const ID = '0b6c3a52-8d1e-4f0a-9a43-2f1d6c7e9b10';
const READ_AT = 1_700_000_999_000;

function card(md: string, extra: Partial<Card> = {}): Card {
  return {
    id: ID,
    md,
    metadata: { tags: ['a'], color: 'blue' },
    createdAt: 1_700_000_000_000,
    updatedAt: 1_700_000_000_500,
    ...extra,
  };
}

describe('card file', () => {
  it('writes the documented layout', () => {
    expect(buildCardFile(card('# Hi\n- x', { luhmannId: '1a' }))).toBe(
      [
        '---',
        `id: "${ID}"`,
        'luhmannId: "1a"',
        'metadata: {"tags":["a"],"color":"blue"}',
        'createdAt: 1700000000000',
        'updatedAt: 1700000000500',
        '---',
        '# Hi\n- x',
      ].join('\n'),
    );
  });

  it.each([
    ['plain text', '# Title\nbody'],
    ['empty text', ''],
    ['text starting with a divider', '---\nafter the rule\n---'],
    ['one leading empty line', '\nstarts low'],
    ['two leading empty lines', '\n\nstarts lower'],
    ['only a line break', '\n'],
    ['carriage returns', 'a\r\n\r\nb\r\n'],
    ['a leading CRLF empty line', '\r\nx'],
    ['quotes and newlines in JSON values', 'x'],
  ])('reads back what it wrote: %s', (_name, md) => {
    const original = card(md, { luhmannId: 'say "hi"\nthere', metadata: { note: 'line\nbreak', n: 0.1 } });
    expect(parseCardFile(ID, buildCardFile(original), READ_AT)).toEqual(original);
  });

  it.each<[string, string, Partial<Card>]>([
    ['no front matter', 'just text\n', { md: 'just text\n', metadata: {}, createdAt: READ_AT, updatedAt: READ_AT }],
    [
      'an unclosed front matter, whole, so saving or deleting the card cannot lose its text',
      '---\nid: "x"\nmetadata: {"a":1}\nbody',
      { md: '---\nid: "x"\nmetadata: {"a":1}\nbody', metadata: {}, createdAt: READ_AT, updatedAt: READ_AT },
    ],
    [
      'CRLF line ends',
      '---\r\nmetadata: {"a":1}\r\ncreatedAt: 5\r\nupdatedAt: 6\r\n---\r\nline\r\n',
      { md: 'line\r\n', metadata: { a: 1 }, createdAt: 5, updatedAt: 6 },
    ],
    [
      'values that are not JSON, and a later key winning',
      '---\ncreatedAt: 2024-01-01\nluhmannId: 12/3\nupdatedAt: 1\nupdatedAt: 2\n---\nx',
      { md: 'x', luhmannId: '12/3', createdAt: READ_AT, updatedAt: 2 },
    ],
    [
      'metadata that is not an object, and non-finite times',
      '---\nmetadata: [1,2]\ncreatedAt: null\nupdatedAt: "soon"\n---\nx',
      { metadata: {}, createdAt: READ_AT, updatedAt: READ_AT },
    ],
    ['metadata given as text', '---\nmetadata: "tags"\n---\nx', { metadata: {} }],
    [
      'times too large for a number',
      '---\ncreatedAt: 1e999\nupdatedAt: -1e999\n---\nx',
      { createdAt: READ_AT, updatedAt: READ_AT },
    ],
    [
      'lines without a usable colon',
      '---\n: 1\nnonsense\n__proto__: {"polluted":true}\n---\nx',
      { md: 'x', metadata: {} },
    ],
    ['a numeric luhmannId', '---\nluhmannId: 42\n---\nx', { luhmannId: '42' }],
    ['a byte-order mark before the front matter', '\uFEFF---\nupdatedAt: 3\n---\nx', { md: 'x', updatedAt: 3 }],
  ])('reads %s', (_name, text, expected) => {
    const parsed = parseCardFile(ID, text, READ_AT);
    expect(parsed).toMatchObject({ id: ID, ...expected });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('keeps the file name as id and warns when the front matter disagrees', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(parseCardFile('from-name', '---\nid: "other"\n---\nx').id).toBe('from-name');
    expect(warn).toHaveBeenCalledWith('[cardFileCodec] from-name.md 的 frontmatter id(other)與檔名不符,以檔名為準');
    warn.mockRestore();
  });

  it.each([
    [`${ID} (1)`, true],
    [`${ID.toUpperCase()}-conflict`, true],
    [ID, false],
    ['my notes', false],
    [`x${ID} (1)`, false],
    ['0b6c3a52-8d1e-4f0a-9a43-2f1d6c7e9b1 (1)', false],
  ])('%s is a conflict copy: %s', (stem, expected) => {
    expect(isConflictCopy(stem)).toBe(expected);
  });
});
