import { describe, expect, it } from 'vitest';
import { mdToSlate } from './parse';
import { slateToMd } from './serialize';
import { seededRandom } from '../../lib';

const LINE_STARTS = [
  '',
  '',
  '',
  '# ',
  '## ',
  '### ',
  '#',
  '> ',
  '- ',
  '* ',
  '1. ',
  '12. ',
  '3.',
  '- [ ] ',
  '- [x] ',
  '- [X] ',
  '- [?]',
  '- [?] ',
  '- [ ]',
  '---',
  ' ----- ',
  '```',
  '```js',
  '  ``` sql ',
  '<details>',
  '<details open>',
  '<DETAILS data-tavik="source">',
  '  </details>',
  '<summary>原文</summary>',
  '<summary>s **b**</summary>',
  '<summary>- [?] q</summary>',
  '<summary>```</summary>',
  '<summary><details open></summary>',
  '| a | b |',
  '|---|:-:|',
  '|x',
  '\t',
];

const INLINE = [
  'word',
  '漢字',
  '😀',
  ' ',
  ' ',
  '**',
  '*',
  '***',
  '==',
  '==[y]',
  '==[g]',
  '~~',
  '`',
  '[[abcdef]]',
  '[[abc]]',
  '[t](http://x)',
  '[http://x](http://x)',
  '<https://a.b>',
  '[',
  ']',
  '(',
  ')',
  '<',
  '>',
  '=',
  '~',
  '#tag',
  '\r',
];

function generate(random: () => number): string {
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const lines: string[] = [];
  const count = 1 + Math.floor(random() * 12);
  for (let i = 0; i < count; i++) {
    let line = ' '.repeat(random() < 0.3 ? Math.floor(random() * 11) : 0) + pick(LINE_STARTS);
    const parts = Math.floor(random() * 8);
    for (let j = 0; j < parts; j++) line += pick(INLINE);
    lines.push(line);
  }
  return lines.join(random() < 0.2 ? '\r\n' : '\n');
}

describe('parse and serialize over generated texts', () => {
  it('never throws and settles after one round trip', () => {
    const random = seededRandom(20240611);
    for (let i = 0; i < 5000; i++) {
      const text = generate(random);
      const once = slateToMd(mdToSlate(text));
      const twice = slateToMd(mdToSlate(once));
      if (twice !== once) expect({ text, once, twice }).toEqual({ text, once, twice: once });
    }
  });
});
