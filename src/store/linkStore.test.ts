import { beforeEach, describe, expect, it } from 'vitest';
import { linksForNode, replaceWikilinks, useLinkStore, type LinkState } from './linkStore';
import { linkIndexesAndRecomputation, makeLink, resetStores } from './testFixtures';
import { countPublications } from '../session/testFixtures';
import type { Link } from './types';

const store = () => useLinkStore.getState();

function expectIndexesMatchLinks(): void {
  const [held, rebuilt] = linkIndexesAndRecomputation();
  expect(held).toEqual(rebuilt);
}

const wikilinksOf = (fromId: string) =>
  [...store().links.values()].filter((l) => l.type === 'wikilink' && l.fromId === fromId);

beforeEach(() => {
  resetStores();
  store().hydrate([
    makeLink('ab', 'a', 'b'),
    makeLink('bc', 'b', 'c'),
    makeLink('aa', 'a', 'a'),
    makeLink('s1', 'sec', 'a', { fromKind: 'section' }),
    makeLink('w1', 'a', 'c', { type: 'wikilink' }),
  ]);
});

describe('link indexes', () => {
  it('count both ends, inbound ends, and a self-link twice', () => {
    expect(store().countByCardId.get('a')).toBe(5); // ab, aa twice, s1, w1
    expect(store().inboundCountByCardId.get('a')).toBe(2); // aa, s1
    expect(store().linkIdsByNodeId.get('sec')).toEqual(new Set(['s1']));
  });

  const steps: [string, (s: LinkState) => void][] = [
    ['addLink', (s) => s.addLink(makeLink('cd', 'c', 'd'))],
    ['addLink replacing an id', (s) => s.addLink(makeLink('ab', 'b', 'a'))],
    ['addLinks', (s) => s.addLinks([makeLink('x', 'x', 'y'), makeLink('y', 'y', 'x')])],
    [
      'addLinks repeating an id',
      (s) => s.addLinks([makeLink('x', 'x', 'y'), makeLink('x', 'x', 'z'), makeLink('bc', 'c', 'b')]),
    ],
    ['removeLink', (s) => s.removeLink('bc')],
    ['removeLinksForCard', (s) => s.removeLinksForCard('a')],
    ['removeLinksForCards', (s) => s.removeLinksForCards(['b', 'zzz'])],
    ['removeLinksForSection', (s) => s.removeLinksForSection('sec')],
    ['replaceWikilinks', (s) => s.replaceWikilinks('b', ['a', 'c'])],
  ];

  it.each(steps)('always equal a recomputation after %s', (_name, act) => {
    expect(countPublications(useLinkStore, () => act(store()))).toBe(1);
    expectIndexesMatchLinks();
  });

  it('removeLinksForCard removes every link touching the card, either end', () => {
    store().removeLinksForCard('a');
    expect([...store().links.keys()]).toEqual(['bc']);
    expect(store().countByCardId.has('a')).toBe(false);
  });
});

describe('link store no-op actions publish nothing', () => {
  const cases: [string, (s: LinkState) => void][] = [
    ['addLinks with an empty list', (s) => s.addLinks([])],
    ['removeLink of an unknown id', (s) => s.removeLink('nope')],
    ['removeLinksForCard without links', (s) => s.removeLinksForCard('zzz')],
    ['removeLinksForCards without links', (s) => s.removeLinksForCards(['zzz'])],
    ['removeLinksForSection without links', (s) => s.removeLinksForSection('other')],
    ['replaceWikilinks with the targets already present', (s) => s.replaceWikilinks('a', ['c', 'c'])],
    ['replaceWikilinks with nothing wanted and nothing present', (s) => s.replaceWikilinks('b', [])],
  ];

  it.each(cases)('%s', (_name, act) => {
    const before = store();
    expect(countPublications(useLinkStore, () => act(store()))).toBe(0);
    expect(store()).toBe(before);
  });
});

describe('replaceWikilinks', () => {
  it('with no targets deletes every wikilink of the card and leaves manual links', () => {
    replaceWikilinks('a', []);
    expect(wikilinksOf('a')).toEqual([]);
    expect([...store().links.keys()]).toEqual(['ab', 'bc', 'aa', 's1']);
  });

  it('adds a wikilink per missing target with no kinds, and keeps a manual link to the same card', () => {
    replaceWikilinks('a', ['b', 'c']);
    const added = wikilinksOf('a').find((l) => l.toId === 'b')!;
    expect(added).toMatchObject({ fromId: 'a', toId: 'b', type: 'wikilink' });
    expect(added.id).toMatch(/^[0-9a-f-]{36}$/);
    expect('fromKind' in added || 'toKind' in added).toBe(false);
    expect(store().links.get('ab')).toBeDefined();
    expect(store().links.get('w1')).toBeDefined();
  });

  it('leaves exactly one wikilink per wanted target, dropping duplicates of that target', () => {
    const dup = (id: string, toId: string): Link => makeLink(id, 'a', toId, { type: 'wikilink' });
    store().hydrate([dup('d1', 'b'), dup('d2', 'b'), dup('d3', 'c'), dup('d4', 'c'), makeLink('m', 'a', 'b')]);
    replaceWikilinks('a', ['b']);
    expect([...store().links.keys()]).toEqual(['d2', 'm']);
    expectIndexesMatchLinks();
  });

  it('leaves wikilinks of other cards alone', () => {
    store().addLink(makeLink('wb', 'b', 'c', { type: 'wikilink' }));
    replaceWikilinks('a', []);
    expect(store().links.get('wb')).toBeDefined();
  });
});

describe('linksForNode', () => {
  it('gives the links of a card or section, or none', () => {
    expect(linksForNode('sec').map((l) => l.id)).toEqual(['s1']);
    expect(
      linksForNode('c')
        .map((l) => l.id)
        .sort(),
    ).toEqual(['bc', 'w1']);
    expect(linksForNode('nobody')).toEqual([]);
  });
});
