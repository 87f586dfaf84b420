import { describe, expect, it } from 'vitest';
import { newCardMd } from '../store';
import { appendLinkBullets, matchSuggestions, parseSuggestions } from './linkSuggest';
import type { Citation } from './rag';

const candidate = (cardId: string, title = cardId): Citation => ({ cardId, score: 0.5, title });
const A = 'aaaaaa11-0000-0000-0000-000000000000';
const B = 'bbbbbb22-0000-0000-0000-000000000000';
const CANDIDATES = [candidate(A, 'A 卡'), candidate(B, 'B 卡')];

describe('reading the picks of an answer', () => {
  it.each([
    ['a fenced array', '```json\n[{"id":"aaaaaa","reason":"同一件事"}]\n```', [[A, '同一件事', '中']]],
    ['prose around the array', '我挑了:[{"id":"bbbbbb","reason":"r","strength":"強"}] 就這樣。', [[B, 'r', '強']]],
    ['a bracketed id', '[{"id":"[aaaaaa]","reason":"r"}]', [[A, 'r', '中']]],
    ['an id in capitals', '[{"id":"AAAAAA","reason":"r"}]', []],
    ['"strong" as strength', '[{"id":"aaaaaa","reason":"r","strength":"strong"}]', [[A, 'r', '中']]],
    [
      'one candidate twice',
      '[{"id":"aaaaaa","reason":"first"},{"id":"aaaaaa","reason":"second"}]',
      [[A, 'first', '中']],
    ],
    [
      'elements without id or reason',
      '[{"id":"aaaaaa"},{"reason":"r"},null,3,{"id":"bbbbbb","reason":"ok"}]',
      [[B, 'ok', '中']],
    ],
    ['no array at all', '沒有相關的卡', []],
    ['a broken array', '[{"id":"aaaaaa",', []],
    ['an object, not an array', '{"id":"aaaaaa","reason":"r"}', []],
    [
      'a reason over several lines',
      '[{"id":"aaaaaa","reason":"  第一行\\n\\n  第二行\\t尾 "}]',
      [[A, '第一行 第二行 尾', '中']],
    ],
    [
      'a reason with references and tags',
      '[{"id":"aaaaaa","reason":"見 [[x]] 與 <details>"}]',
      [[A, '見 [x] 與 <details>', '中']],
    ],
  ])('%s', (_name, answer, expected) => {
    const items = matchSuggestions(parseSuggestions(answer), CANDIDATES);
    expect(items.map((item) => [item.cardId, item.reason, item.strength])).toEqual(expected);
    expect(items.every((item) => item.checked)).toBe(true);
  });

  it('shows every valid pick, eight included, in the AI order', () => {
    const ids = Array.from({ length: 8 }, (_, i) => `${String(i).repeat(6)}-x`);
    const answer = JSON.stringify(ids.map((id) => ({ id: id.slice(0, 6), reason: id })).reverse());
    const items = matchSuggestions(
      parseSuggestions(answer),
      ids.map((id) => candidate(id)),
    );
    expect(items.map((item) => item.cardId)).toEqual([...ids].reverse());
  });

  it('finds the lower-ranked candidate when two share a short id', () => {
    const twin = 'aaaaaa99-1111-0000-0000-000000000000';
    const items = matchSuggestions(parseSuggestions('[{"id":"aaaaaa","reason":"r"}]'), [candidate(A), candidate(twin)]);
    expect(items.map((item) => item.cardId)).toEqual([twin]);
  });

  it('reads a huge array without choking and keeps only candidates', () => {
    const answer = JSON.stringify(Array.from({ length: 50_000 }, (_, i) => ({ id: `z${i}`, reason: 'r' })));
    expect(matchSuggestions(parseSuggestions(answer), CANDIDATES)).toEqual([]);
  });
});

describe('writing picks as reference bullets', () => {
  const picks = [
    { cardId: A, reason: '一' },
    { cardId: B, reason: '二' },
  ];
  const bullets = [`- ⤷ [[${A}]]:一`, `- ⤷ [[${B}]]:二`];

  it.each([
    [
      'the default template: the empty bullet is replaced',
      newCardMd(),
      ['# ', ...bullets, ...newCardMd().split('\n').slice(2)],
    ],
    ['no source block, trailing empty lines', '# T\n內容\n\n', ['# T', '內容', ...bullets]],
    [
      'blank and bullet-only lines before the block',
      '# T\n文\n \n-\n<details>\n<summary>原文</summary>\nx\n</details>',
      ['# T', '文', ...bullets, '<details>', '<summary>原文</summary>', 'x', '</details>'],
    ],
    [
      'a toggle that is no source block',
      '# T\n<details>\n<summary>其他</summary>\n</details>',
      ['# T', '<details>', '<summary>其他</summary>', '</details>', ...bullets],
    ],
  ])('%s', (_name, md, lines) => {
    expect(appendLinkBullets(md, picks)).toBe(lines.join('\n'));
  });

  it('leaves the text alone without picks', () => {
    expect(appendLinkBullets('# T\n\n', [])).toBe('# T\n\n');
  });
});
