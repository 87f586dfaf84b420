// Generated boxes of cards for the board's end-to-end tests, benchmarks and README pictures: the same
// seed gives the same box, so runs measure the same thing.

import { seededRandom } from '../../lib';
import type { Card, Link, Placement } from '../../store';

export interface SampleBoxOptions {
  readonly count: number;
  readonly width?: number;
  readonly height?: number;
  /** Cards per row; about square when left out. */
  readonly columns?: number;
  readonly gap?: number;
  readonly seed?: number;
}

export interface SampleBox {
  readonly cards: Card[];
  readonly placements: Placement[];
  readonly links: Link[];
}

const TOPICS = [
  '卡片盒筆記法',
  '間隔重複',
  '費曼學習法',
  '第一性原理',
  '心智模型',
  '專注與深度工作',
  '閱讀筆記',
  '寫作流程',
];
const PHRASES = [
  '把想法寫成一張卡片,一次只寫一個概念。',
  '用自己的話重述,才知道自己是否真的懂了。',
  '連結比分類更重要,新的想法常在兩張卡片之間出現。',
  '每天回顧幾張舊卡片,讓它們再次派上用場。',
  'Notes grow more useful when they link to each other.',
  '==重點==要少,才看得出哪裡是**重點**。',
  '記下出處與頁碼,日後引用時不必再找。',
];

export const sampleCardId = (i: number): string => `sample-${String(i).padStart(5, '0')}`;

function sampleText(i: number, random: () => number): string {
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
  const title = `# ${pick(TOPICS)} ${i + 1}`;
  const kind = i % 5;
  if (kind === 0) return [title, `- ${pick(PHRASES)}`, `- ${pick(PHRASES)}`, '', pick(PHRASES)].join('\n');
  if (kind === 1) return [title, '1. 讀', '2. 想', '3. 寫', '', `> ${pick(PHRASES)}`].join('\n');
  if (kind === 2) {
    return [
      title,
      pick(PHRASES),
      '<details open data-tavik="source">',
      '<summary>原文</summary>',
      '',
      pick(PHRASES),
      '</details>',
    ].join('\n');
  }
  if (kind === 3)
    return [title, `- [?] ${pick(TOPICS)}是什麼? [[${sampleCardId(i + 1)}]]`, '- [?] 怎麼用在自己的工作上?'].join('\n');
  return [pick(PHRASES), pick(PHRASES), `- [x] ${pick(PHRASES)}`].join('\n');
}

/** Cards on a grid, each linked to the next one. */
export function sampleBox(options: SampleBoxOptions): SampleBox {
  const { count, width = 480, height = 320, gap = 40, seed = 7 } = options;
  const columns = options.columns ?? Math.max(1, Math.ceil(Math.sqrt(count)));
  const random = seededRandom(seed);
  const at = 1_700_000_000_000;
  const cards: Card[] = [];
  const placements: Placement[] = [];
  const links: Link[] = [];
  for (let i = 0; i < count; i++) {
    const id = sampleCardId(i);
    cards.push({ id, md: sampleText(i, random), metadata: {}, createdAt: at + i, updatedAt: at + i });
    placements.push({
      cardId: id,
      x: (i % columns) * (width + gap),
      y: Math.floor(i / columns) * (height + gap),
      width,
      height,
    });
    if (i + 1 < count)
      links.push({ id: `sample-link-${i}`, fromId: id, toId: sampleCardId(i + 1), type: 'manual', createdAt: at });
  }
  return { cards, placements, links };
}
