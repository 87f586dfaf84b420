// Search benchmark over 10,000 generated cards.
// Run: npx vitest bench --run bench/search
// Targets: full-text query per keystroke p95 < 5 ms; index build < 150 ms; one edit < 1 ms;
// ranking 10,000 rows of 384 dimensions < 10 ms (query embedding apart).
import { afterAll, bench, describe } from 'vitest';
import { itemAt } from '../../src/lib/items';
import { seededRandom } from '../../src/lib/seededRandom';
import { getStorageAdapter } from '../../src/persistence';
import { followCardsForFulltext, FulltextIndex, searchFulltext } from '../../src/search/fulltext';
import { followCardsForEmbeddings, loadEmbeddingCache, semanticNeighbors } from '../../src/search/semantic';
import { useCardStore } from '../../src/store/cardStore';
import { createTimings, quantile } from '../stats';
import type { Card } from '../../src/store/types';

const COUNT = 10_000;
const rand = seededRandom(10);
const WORDS = ['知識管理', '卡片', '閱讀筆記', '寫作', 'zettel', 'method', 'memory', 'graph', 'network', 'review'];
const word = () => itemAt(WORDS, Math.floor(rand() * WORDS.length));
const idOf = (i: number) => `card-${String(i).padStart(6, '0')}`;

const cards: Card[] = Array.from({ length: COUNT }, (_, i) => ({
  id: idOf(i),
  md: `# ${word()} ${word()} ${i}\n## ${word()}\n${'內容'.repeat(60)}`,
  luhmannId: `${i % 97}.${i % 13}a${i % 7}`,
  metadata: {},
  createdAt: i,
  updatedAt: i,
}));
const cardMap = new Map(cards.map((card) => [card.id, card]));

// As the page does at its start: both indexes follow every change of the card store.
followCardsForFulltext();
followCardsForEmbeddings();

// What a user types, one keystroke at a time.
const keystrokes = [
  'z',
  'ze',
  'zet',
  'zett',
  'zette',
  'zettel',
  'zettel m',
  'zettel me',
  'zettel met',
  '知',
  '知識',
  '4',
  '42',
  '42.',
  '42.3',
  'rev',
  'revie',
  'graf',
];

const TARGETS: Record<string, number> = {
  'index build': 150,
  'one edit': 1,
  'one body keystroke': 1,
  'query per keystroke': 5,
  'semantic ranking': 10,
};

const { samples, timed } = createTimings();

afterAll(() => {
  console.table(
    [...samples].map(([name, list]) => {
      const sorted = [...list].sort((a, b) => a - b);
      const target = TARGETS[name];
      return {
        name,
        calls: list.length,
        'p50 ms': quantile(sorted, 0.5).toFixed(3),
        'p95 ms': quantile(sorted, 0.95).toFixed(3),
        target: target === undefined ? '' : `< ${target} ms`,
      };
    }),
  );
});

function unitVector(): Float32Array {
  const vec = Float32Array.from({ length: 384 }, () => rand() - 0.5);
  const norm = Math.hypot(...vec);
  return vec.map((value) => value / norm);
}

async function loadBox(): Promise<void> {
  useCardStore.getState().hydrate(cards, []);
}

async function loadRows(): Promise<void> {
  const adapter = await getStorageAdapter();
  await adapter.saveEmbeddings(
    cards.map((card) => ({ cardId: card.id, mdHash: 'x', generatedAt: 1, vec: unitVector() })),
    [],
  );
  await loadEmbeddingCache();
  await loadBox();
}

describe('search, 10,000 cards', () => {
  bench('full-text index build', () => void timed('index build', () => new FulltextIndex().sync(cardMap)));

  let tick = 0;
  bench(
    'one edit, index following the store',
    () => {
      tick++;
      const id = idOf(tick % COUNT);
      timed('one edit', () => useCardStore.getState().updateMd(id, `# ${word()} edited ${tick}`));
    },
    { setup: loadBox },
  );

  bench(
    'one keystroke in a card body, index following the store',
    () => {
      tick++;
      const id = idOf(tick % COUNT);
      const card = useCardStore.getState().cards.get(id);
      timed('one body keystroke', () => useCardStore.getState().updateMd(id, `${card?.md ?? ''}字`));
    },
    { setup: loadBox },
  );

  bench(
    'full-text query per keystroke',
    () => {
      for (const query of keystrokes) timed('query per keystroke', () => searchFulltext(query, 10));
    },
    { setup: loadBox },
  );

  bench(
    'rank 10,000 rows of 384 dimensions',
    () => void timed('semantic ranking', () => semanticNeighbors(idOf(Math.floor(rand() * COUNT)), 10)),
    { setup: loadRows },
  );
});
