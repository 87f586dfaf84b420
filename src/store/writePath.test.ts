import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerTag, useTagStore } from '../tag';
import { useCardStore } from './cardStore';
import { useLinkStore } from './linkStore';
import { makeCard, makeLink, resetStores } from './testFixtures';
import { countPublications } from '../session/testFixtures';
import { extractWikilinkTargets, syncWikilinks } from './wikilinks';
import { writeAndSyncWikilinks } from './writePath';

const card = (id: string) => useCardStore.getState().cards.get(id)!;
const wikiTargets = (fromId: string) =>
  [...useLinkStore.getState().links.values()]
    .filter((l) => l.type === 'wikilink' && l.fromId === fromId)
    .map((l) => l.toId);

beforeEach(() => {
  resetStores();
  useTagStore.setState({ registeredTags: new Set() });
  vi.useFakeTimers({ now: 1000 });
  useCardStore
    .getState()
    .hydrate([makeCard('card-a', 'old', { metadata: { tags: ['keep'] } }), makeCard('card-b'), makeCard('card-c')], []);
  vi.setSystemTime(2000);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('writeAndSyncWikilinks', () => {
  it.each([
    ['inline tags move into the tags after the existing ones', 'idea #new #keep here', 'idea here', ['keep', 'new']],
    ['a digit-only name stays in the text while unregistered', 'see #2024', 'see #2024', ['keep']],
    ['tags in inline code stay', 'use `#x` #y', 'use `#x`', ['keep', 'y']],
    ['tags in fenced code stay', '```\n#x\n```\n#y', '```\n#x\n```\n', ['keep', 'y']],
    [
      'a tag in a link text is taken, the target is skipped',
      '[#t](http://h.test/#frag)',
      '[](http://h.test/#frag)',
      ['keep', 't'],
    ],
  ])('%s', (_name, text, md, tags) => {
    writeAndSyncWikilinks('card-a', text);
    expect(card('card-a')).toMatchObject({ md, metadata: { tags }, updatedAt: 2000 });
  });

  it('moves a digit-only tag once its name is registered', () => {
    writeAndSyncWikilinks('card-a', 'see #2024');
    registerTag('2024');
    writeAndSyncWikilinks('card-a', card('card-a').md);
    expect(card('card-a')).toMatchObject({ md: 'see', metadata: { tags: ['keep', '2024'] } });
  });

  it('links only to other existing cards with ids of six or more characters', () => {
    writeAndSyncWikilinks('card-a', '[[card-b]] [[card-a]] [[ghost-card]] [[short]] [[card-c]] [[card-b]]');
    expect(wikiTargets('card-a')).toEqual(['card-b', 'card-c']);
  });

  it('leaves text and updatedAt alone when the text is unchanged, but still brings the links into line', () => {
    useCardStore.getState().updateMd('card-a', 'see [[card-b]]');
    const before = card('card-a');
    vi.setSystemTime(9000);
    writeAndSyncWikilinks('card-a', 'see [[card-b]]');
    expect(card('card-a')).toBe(before);
    expect(wikiTargets('card-a')).toEqual(['card-b']);
  });

  it('changes nothing when the only change is an inline tag the card already carries', () => {
    const publications = countPublications(useCardStore, () => writeAndSyncWikilinks('card-a', 'old #keep'));
    expect(publications).toBe(0);
  });

  it('does nothing for a card that no longer exists', () => {
    const run = () => writeAndSyncWikilinks('gone-card', '#tag [[card-b]]');
    expect(countPublications(useCardStore, run) + countPublications(useLinkStore, run)).toBe(0);
    expect(card('gone-card')).toBeUndefined();
  });
});

describe('wikilink helpers', () => {
  it.each([
    ['distinct, in order of first appearance', '[[bbbbbb]] x [[aaaaaa]] [[bbbbbb]]', ['bbbbbb', 'aaaaaa']],
    ['id characters only, six or more', '[[abc_-9]] [[abcde]] [[abc def]] [[a.bcdef]]', ['abc_-9']],
    ['labels or single brackets do not count', '[[abcdef|label]] [abcdef]', []],
  ])('extractWikilinkTargets: %s', (_name, text, expected) => {
    expect(extractWikilinkTargets(text)).toEqual(expected);
  });

  it('syncWikilinks leaves manual links and other cards alone', () => {
    useLinkStore
      .getState()
      .hydrate([makeLink('m', 'card-a', 'card-b'), makeLink('w', 'card-c', 'card-b', { type: 'wikilink' })]);
    syncWikilinks('card-a', 'nothing here');
    expect([...useLinkStore.getState().links.keys()]).toEqual(['m', 'w']);
  });
});
