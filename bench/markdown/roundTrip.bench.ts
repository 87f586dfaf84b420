// Card text benchmark: parse and serialise a generated corpus of 10,000 cards (about 5 MB) that holds
// every block kind. Run: npx vitest bench --run bench/markdown
// Target: the whole round trip under 500 ms (10 MB/s or better). The run prints the figures.
// A second task round-trips a few long lines built to defeat the link search (pasted data, minified
// text); target: under 100 ms for all of them.
import { afterAll, bench, describe } from 'vitest';
import { seededRandom } from '../../src/lib/seededRandom';
import { mdToSlate } from '../../src/card/markdown/parse';
import { slateToMd } from '../../src/card/markdown/serialize';
import { itemAt } from '../../src/lib/items';

const COUNT = 10_000;

const rand = seededRandom(7);
const pick = <T>(list: readonly T[]): T => itemAt(list, Math.floor(rand() * list.length));
const idOf = (i: number) => `card-${String(i).padStart(6, '0')}`;

const WORDS = ['卡片', '想法', 'note', '盒子', 'linking', '知識', 'idea', '整理', 'review', '白板'];
const phrase = (n: number) => Array.from({ length: n }, () => pick(WORDS)).join(' ');
const inline = () =>
  pick([
    () => `${phrase(4)} **${phrase(2)}** ${phrase(3)}`,
    () => `${phrase(3)} *${phrase(2)}* ~~${phrase(1)}~~ \`code\``,
    () => `${phrase(2)} ==${phrase(2)}== ==[y]${phrase(1)}== ***${phrase(1)}***`,
    () => `${phrase(3)} [[${idOf(Math.floor(rand() * COUNT))}]] ${phrase(2)}`,
    () => `${phrase(2)} [連結](https://example.com/${phrase(1)}) <https://example.org/a>`,
    () => phrase(8),
  ])();

function card(i: number): string {
  const lines = [`# 卡片 ${i}`, inline(), ''];
  lines.push(`## ${phrase(2)}`, `### ${phrase(1)}`, `- ${inline()}`, `  - ${phrase(2)}`, `1. ${phrase(2)}`);
  lines.push(`- [ ] ${phrase(2)}`, `- [x] ${phrase(1)}`, `> ${phrase(3)}`, '---');
  lines.push('```ts', `const n = ${i};`, '```');
  lines.push('| 欄 | 值 |', '|:--|--:|', `| ${phrase(1)} | ${i} |`);
  lines.push('<details>', `<summary>${phrase(1)}</summary>`, '', `- ${phrase(2)}`, '', '</details>');
  if (i % 3 === 0) lines.push(`- [?] ${inline()}`, `  - [?] ${phrase(2)}`);
  lines.push('<details open data-tavik="source">', '<summary>原文</summary>', '', inline(), '', '</details>');
  return lines.join('\n');
}

const corpus = Array.from({ length: COUNT }, (_, i) => card(i));
const bytes = corpus.reduce((sum, md) => sum + Buffer.byteLength(md, 'utf8'), 0);

const LINE = 100_000;
const adversarial = [
  // Every "[" reaches the one far "]", which no "(" follows.
  '['.repeat(LINE - 6) + ']x](y)',
  // Link openings whose target never closes.
  '[x]('.repeat(LINE / 4),
  // Addresses that never close.
  '<http://'.repeat(LINE / 8),
  '[a <https://b'.repeat(LINE / 13),
];

function roundTripAll(cards: readonly string[]): void {
  for (const md of cards) {
    if (slateToMd(mdToSlate(md)) !== md) throw new Error('round trip changed a card');
  }
}

let fastest = Infinity;
let fastestAdversarial = Infinity;

describe(`card text, ${COUNT} cards, ${(bytes / 1e6).toFixed(1)} MB`, () => {
  bench(
    'parse and serialise every card',
    () => {
      const start = performance.now();
      roundTripAll(corpus);
      fastest = Math.min(fastest, performance.now() - start);
    },
    { iterations: 10, warmupIterations: 2 },
  );
});

describe(`card text, ${adversarial.length} adversarial lines of ${LINE / 1000} KB`, () => {
  bench(
    'parse and serialise every line',
    () => {
      const start = performance.now();
      roundTripAll(adversarial);
      fastestAdversarial = Math.min(fastestAdversarial, performance.now() - start);
    },
    { iterations: 5, warmupIterations: 1 },
  );
});

afterAll(() => {
  const mbPerSecond = bytes / 1e6 / (fastest / 1000);
  console.log(
    `[bench markdown] round trip of ${COUNT} cards (${(bytes / 1e6).toFixed(2)} MB): ${fastest.toFixed(0)} ms, ${mbPerSecond.toFixed(1)} MB/s (target < 500 ms)`,
  );
  console.log(
    `[bench markdown] round trip of ${adversarial.length} adversarial ${LINE / 1000} KB lines: ${fastestAdversarial.toFixed(0)} ms (target < 100 ms)`,
  );
});
