import { describe, expect, it } from 'vitest';
import { dedupe, pickFilename, sanitizeFilename, today } from './fileNames';

describe('sanitizeFilename', () => {
  it.each([
    ['a<b>c:d"e/f\\g|h?i*j', 'abcdefghij'],
    ['tab\there\u0001', 'tabhere'],
    ['兩個  空白\u3000與\u00a0不斷行\u2028分行\ufeff', '兩個_空白_與_不斷行_分行'],
    ['..._ hidden _...', 'hidden'],
    ['CON', '_CON'],
    ['con.1', '_con.1'],
    ['lpt9.notes', '_lpt9.notes'],
    ['Aux', '_Aux'],
    ['com0', 'com0'],
    ['lpt10', 'lpt10'],
    ['1/2a', '12a'],
    ['..hidden..', 'hidden'],
    ['<>:?', ''],
  ])('%j cleans to %j', (text, name) => {
    expect(sanitizeFilename(text)).toBe(name);
  });

  it('cuts at 80 code units, counting the reserved-name mark, without splitting a surrogate pair', () => {
    expect(sanitizeFilename('x'.repeat(100))).toBe('x'.repeat(80));
    expect(sanitizeFilename(`con.${'y'.repeat(100)}`)).toHaveLength(80);
    expect(sanitizeFilename(`${'x'.repeat(79)}😀tail`)).toBe('x'.repeat(79));
  });
});

describe('pickFilename', () => {
  const id = 'abcdef12-3456-7890-abcd-ef1234567890';
  it.each([
    [{ md: '# 標題 一\n內文' }, '#_標題_一-abcdef12'],
    [{ md: 'x', luhmannId: '1/2a' }, '12a'],
    [{ md: '筆記', luhmannId: '///' }, '筆記-abcdef12'],
    [{ md: '\n# 第二行才是標題' }, 'abcdef12'],
    [{ md: '???' }, 'abcdef12'],
    [{ md: `${'長'.repeat(100)}\n` }, `${'長'.repeat(80)}-abcdef12`],
  ])('%j is named %j', (card, name) => {
    expect(pickFilename({ id, ...card })).toBe(name);
  });
});

describe('dedupe', () => {
  it.each([
    [
      ['A.md', 'a.md'],
      ['A.md', 'a-2.md'],
    ],
    [
      ['x.tar.gz', 'x.tar.gz'],
      ['x.tar.gz', 'x.tar-2.gz'],
    ],
    [
      ['a.md', 'a-2.md', 'a.md'],
      ['a.md', 'a-2.md', 'a-3.md'],
    ],
    [
      ['memo', 'memo'],
      ['memo', 'memo-2'],
    ],
    [
      ['Ärger.md', 'ärger.md'],
      ['Ärger.md', 'ärger-2.md'],
    ],
  ])('%j become %j', (names, unique) => {
    const used = new Set<string>();
    expect(names.map((name) => dedupe(used, name))).toEqual(unique);
  });
});

it('dates default names by the UTC day, not the local one', () => {
  expect(today(new Date('2026-03-01T23:30:00-08:00'))).toBe('2026-03-02');
  expect(today(new Date('2026-03-02T07:30:00+08:00'))).toBe('2026-03-01');
});
