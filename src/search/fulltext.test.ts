import { beforeEach, describe, expect, it } from 'vitest';
import { seededRandom } from '../lib';
import { useCardStore } from '../store';
import { makeCard, resetStores } from '../store/testFixtures';
import { extractHeadings, FulltextIndex, searchFulltext } from './fulltext';

const ids = (query: string, limit?: number) => searchFulltext(query, limit).map((hit) => hit.id);

function load(...cards: ReturnType<typeof makeCard>[]) {
  useCardStore.getState().hydrate(cards, []);
}

beforeEach(() => resetStores());

describe('heading lines', () => {
  it.each([
    ['# Zettel method\nbody about reading', 'Zettel method'],
    ['  ## two\n### three\n#### four\n#tag\n#\n# ', 'two three'],
    ['#\u3000標題\r\n\uFEFF# 第二', '標題 第二'],
    ['```\n# inside code\n```', 'inside code'],
    ['no heading at all', ''],
  ])('%j gives %j', (md, headings) => {
    expect(extractHeadings(md)).toBe(headings);
  });
});

describe('searchFulltext', () => {
  beforeEach(() =>
    load(
      makeCard('zettel', '# Zettel method\nbody about reading'),
      makeCard('han', '# 知識管理方法'),
      makeCard('near', '# 知道'),
      makeCard('punct', '# 讀書,筆記。心得'),
      makeCard('wide', '#\u3000標題'),
      makeCard('deep', '#### hidden\n#inline'),
      makeCard('mixed', '', { luhmannId: '1a2b' }),
      makeCard('dotted', '', { luhmannId: '3.1' }),
      makeCard('bare', 'only body text'),
    ),
  );

  it.each([
    ['zettel', ['zettel']],
    ['zett', ['zettel']],
    ['zettl', ['zettel']],
    ['reading', []],
    ['知識', ['han']],
    ['知識管', ['han']],
    ['管理', []],
    ['知', ['han', 'near']],
    ['筆記', ['punct']],
    ['心得', ['punct']],
    ['標題', ['wide']],
    ['hidden', []],
    ['inline', []],
    ['1A2', ['mixed']],
    ['3', ['dotted']],
    ['1', ['dotted', 'mixed']],
    ['body', []],
    ['   ', []],
    [',。!', []],
  ])('%j finds %j', (query, expected) => {
    expect(ids(query).sort()).toEqual([...expected].sort());
  });

  it('answers a pasted 100 KB query by its first 1,000 units, each word once', () => {
    const pasted = `zettel ${'知識管理方法的長篇文章'.repeat(10_000)}`;
    expect(ids(pasted)).toEqual(['zettel']);
    expect(ids(`${'x'.repeat(1_000)} zettel`)).toEqual([]);
    expect(ids('zettel '.repeat(20_000))).toEqual(['zettel']);
  });

  it('never matches two characters fuzzily: 知識 and 知道 are one edit apart', () => {
    expect(ids('知道')).toEqual(['near']);
    expect(ids('知識')).toEqual(['han']);
  });

  it('drops the old heading words of an edited card and never returns a deleted one', () => {
    useCardStore.getState().updateMd('zettel', '# Index cards');
    expect(ids('zettel')).toEqual([]);
    expect(ids('index')).toEqual(['zettel']);
    useCardStore.getState().removeCard('zettel');
    expect(ids('index')).toEqual([]);
  });
});

describe('relevance', () => {
  it('scores BM25+ per term and doubles a card that matches both words', () => {
    load(makeCard('both', '# alpha beta'), makeCard('one', '# alpha'));
    const hits = searchFulltext('alpha beta');
    // N = 2 cards, average distinct heading terms A = 1.5; k = 1.2, b = 0.7, d = 0.5.
    const tf = (length: number) => 0.5 + 2.2 / (1 + 1.2 * (0.3 + (0.7 * length) / 1.5));
    const alphaIdf = Math.log(1 + 0.5 / 2.5);
    const betaIdf = Math.log(1 + 1.5 / 1.5);
    expect(hits.map((hit) => hit.id)).toEqual(['both', 'one']);
    expect(hits[0]?.score).toBeCloseTo(2 * (alphaIdf + betaIdf) * tf(2), 10);
    expect(hits[1]?.score).toBeCloseTo(alphaIdf * tf(1), 10);
    expect(hits[0]?.match).toEqual({ alpha: ['headings'], beta: ['headings'] });
  });

  it('answers exactly what the search library itself ranks first, ties in the same order', () => {
    const random = seededRandom(5);
    const words = ['zettel', 'method', 'memory', '知識管理', '知道', 'review', 'graph'];
    const pick = () => words[Math.floor(random() * words.length)] ?? 'zettel';
    const index = new FulltextIndex();
    const cards = Array.from({ length: 300 }, (_, i) =>
      makeCard(`c${i}`, `# ${pick()} ${pick()} ${i % 50}\n## ${pick()}`, { luhmannId: `${i % 9}.${i % 4}a` }),
    );
    const library = index['index'];
    const queries = ['z', 'm', 'zettel m', '知', '4', '4.3', '3 4a', 'grap', 'revew', 'Memory MEMORY 知識管理 3'];
    const compare = (when: string) => {
      for (const query of queries) {
        const expected = library.search(query).map(({ id, score, terms, match }) => ({ id, score, terms, match }));
        for (const limit of [1, 10, 400]) {
          expect(index.search(query, limit), `${when}: ${query}, ${limit}`).toEqual(expected.slice(0, limit));
        }
      }
    };
    index.sync(new Map(cards.map((card) => [card.id, card])));
    compare('built');
    const edited = cards.slice(100).map((card, i) => (i % 3 ? card : { ...card, md: `# ${pick()} ${i}` }));
    index.sync(new Map(edited.map((card) => [card.id, card])));
    compare('after edits and removals');
  });

  it('returns at most the limit, 10 by default', () => {
    load(...Array.from({ length: 14 }, (_, i) => makeCard(`c${i}`, `# topic ${i}`)));
    expect(ids('topic')).toHaveLength(10);
    expect(ids('topic', 3)).toHaveLength(3);
  });

  it('ranks after hundreds of heading and body edits, tag changes, batches, deletions and re-adds exactly as a fresh index', () => {
    const random = seededRandom(18);
    const words = ['atlas', 'atom', 'beacon', 'bridge', '知識', '知識管理', '筆記', 'river', 'rivet', 'cloud'];
    const pick = () => words[Math.floor(random() * words.length)] ?? 'atlas';
    const heading = () => `# ${pick()} ${pick()}\n## ${pick()}\nbody ${pick()}`;
    load(...Array.from({ length: 200 }, (_, i) => makeCard(`c${i}`, heading(), { luhmannId: `${i % 7}.${i % 3}` })));
    const queries = ['atlas', 'ato', 'rivet bridge', '知識', 'becon', '3', 'cloud 筆記'];
    const store = useCardStore.getState();
    for (let step = 0; step < 300; step++) {
      const id = `c${Math.floor(random() * 200)}`;
      const roll = random();
      if (!useCardStore.getState().cards.has(id)) store.addCardOnly(makeCard(id, heading()));
      else if (roll < 0.35) store.updateMd(id, heading());
      else if (roll < 0.5) store.updateMd(id, `${useCardStore.getState().cards.get(id)?.md ?? ''}\nbody ${pick()}`);
      else if (roll < 0.65) store.setMetadata(id, { tags: [pick()] });
      else if (roll < 0.75) store.addManyCards([makeCard(id, heading()), makeCard(`n${step}`, heading())]);
      else store.removeCard(id);
      const fresh = new FulltextIndex();
      fresh.sync(new Map(useCardStore.getState().cards));
      for (const query of queries) {
        const byId = (hits: { id: string; score: number }[]) =>
          Object.fromEntries(hits.map((hit) => [hit.id, Number(hit.score.toFixed(9))]));
        expect(byId(searchFulltext(query, 200)), `step ${step}, ${query}`).toEqual(byId(fresh.search(query, 200)));
      }
    }
  }, 30_000);
});
