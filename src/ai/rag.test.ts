import { beforeEach, describe, expect, it } from 'vitest';
import { useCardStore } from '../store';
import { makeCard } from '../store/testFixtures';
import { blockTitle, retrieveContext, shortId } from './rag';
import type { SearchHit, SearchSources } from './searchSources';

function sources(semantic: SearchHit[] | Error, fulltext: SearchHit[], modelReady = true) {
  const asked: string[] = [];
  const search: SearchSources = {
    modelReady: () => modelReady,
    searchSemantic: async (query, limit) => {
      asked.push(`semantic ${query} ${limit}`);
      if (semantic instanceof Error) throw semantic;
      return semantic.slice(0, limit);
    },
    searchFulltext: (query, limit) => {
      asked.push(`fulltext ${query} ${limit}`);
      return fulltext.slice(0, limit);
    },
  };
  return { search, asked };
}

const hit = (id: string, score: number): SearchHit => ({ id, score });

beforeEach(() => {
  useCardStore.getState().hydrate(
    ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => makeCard(`${id}0-00-0000`, `# 卡 ${id}\n內容 ${id}`)),
    [],
  );
});

const ids = (ctx: { citations: Array<{ cardId: string; score: number }> }) =>
  ctx.citations.map((c) => `${c.cardId[0]}:${c.score}`);

describe('merging the two searches', () => {
  it.each([
    [
      'model not ready: full-text hits alone at 0.4, in their order',
      false,
      [hit('a0-00-0000', 0.9)],
      ['c', 'b'],
      {},
      ['c:0.4', 'b:0.4'],
    ],
    [
      'both searches: semantic score kept when higher, full-text-only after in their order',
      true,
      [hit('a0-00-0000', 0.9), hit('b0-00-0000', 0.6)],
      ['b', 'd', 'a'],
      {},
      ['a:0.9', 'b:0.6', 'd:0.4'],
    ],
    [
      'a semantic hit below 0.5 that full-text also found counts 0.4',
      true,
      [hit('a0-00-0000', 0.45)],
      ['a'],
      {},
      ['a:0.4'],
    ],
    ['a semantic hit below 0.5 alone is dropped', true, [hit('a0-00-0000', 0.45)], [], {}, []],
    [
      'excluded cards never enter, and still take places in the hits',
      true,
      [hit('a0-00-0000', 0.9), hit('b0-00-0000', 0.8)],
      ['a'],
      { excludeIds: ['a0-00-0000'], topKSemantic: 2, topKFulltext: 1 },
      ['b:0.8'],
    ],
    ['a card deleted meanwhile is skipped', true, [hit('gone', 0.99), hit('e0-00-0000', 0.7)], [], {}, ['e:0.7']],
  ])('%s', async (_name, ready, semantic, fulltext, options, expected) => {
    const { search } = sources(
      semantic,
      fulltext.map((id) => hit(`${id}0-00-0000`, 99)),
      ready,
    );
    expect(ids(await retrieveContext('問題', options, search))).toEqual(expected);
  });

  it('asks each search for its own number of hits, and never the semantic one before the model is ready', async () => {
    const ready = sources([], []);
    await retrieveContext('q', {}, ready.search);
    expect(ready.asked).toEqual(['semantic q 10', 'fulltext q 5']);
    const notReady = sources([], [], false);
    await retrieveContext('q', { topKFulltext: 6 }, notReady.search);
    expect(notReady.asked).toEqual(['fulltext q 6']);
  });

  it('counts a failed search as no hits', async () => {
    const { search } = sources(new Error('worker died'), [hit('f0-00-0000', 1)]);
    expect(ids(await retrieveContext('q', {}, search))).toEqual(['f:0.4']);
  });
});

describe('the context text', () => {
  it('writes one block per card, cut to its share, and stops at the first block past the budget', async () => {
    useCardStore
      .getState()
      .hydrate(
        [
          makeCard('aaaa-bbbb-cccc', '## 長卡\n' + '甲'.repeat(700)),
          makeCard('big', '大'.repeat(100)),
          makeCard('small', '小'),
        ],
        [],
      );
    const first = `### 卡片 [aaaabb] 長卡\n## 長卡\n${'甲'.repeat(594)}\n`;
    const { search } = sources([hit('aaaa-bbbb-cccc', 0.9), hit('big', 0.8), hit('small', 0.7)], []);
    const ctx = await retrieveContext('q', { charBudget: first.length + 50 }, search);
    expect(ctx.contextText).toBe(first);
    expect(ctx.citations).toEqual([{ cardId: 'aaaa-bbbb-cccc', score: 0.9, title: '長卡' }]);

    const all = await retrieveContext('q', {}, search);
    expect(all.contextText.split('\n### ')).toHaveLength(3);
    expect(all.contextText).toContain(`\n\n### 卡片 [small] 小\n小\n`);
  });

  it.each([
    ['', '(空白卡)'],
    ['###', '(空白卡)'],
    ['\n  ## 標題 #  \n內文', '標題 #'],
    ['字'.repeat(100), '字'.repeat(80)],
  ])('titles %j as %j', (md, title) => {
    expect(blockTitle(md)).toBe(title);
  });

  it('names cards by six characters of their id without dashes', () => {
    expect(shortId('3f2a-9b1c-0000')).toBe('3f2a9b');
  });
});

describe('with the real searches', () => {
  it('finds cards by their headings while the semantic model has not loaded', async () => {
    useCardStore.getState().hydrate([makeCard('k1', '# 量子糾纏\n內文'), makeCard('k2', '# 園藝\n內文')], []);
    const ctx = await retrieveContext('量子');
    expect(ctx.citations).toEqual([{ cardId: 'k1', score: 0.4, title: '量子糾纏' }]);
  });
});
