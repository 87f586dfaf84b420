import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore, useLinkStore, useSectionStore, type Link, writeAndSyncWikilinks, syncWikilinks } from '../store';
import { useEditingStore } from '../session';
import {
  linkIndexesAndRecomputation,
  makeCard,
  makeLink,
  makePlacement,
  makeSection,
  resetStores,
  wikilinksAndRecomputation,
} from '../store/testFixtures';
import { applyMetadataBatch, pushHistory, STACK_LIMIT, useHistoryStore } from './historyStore';
import type { HistoryAction } from './historyTypes';
import { itemAt } from '../lib';

const cards = () => useCardStore.getState();
const links = () => useLinkStore.getState();
const sections = () => useSectionStore.getState();
const history = () => useHistoryStore.getState();

const byId = (a: { id: string }, b: { id: string }) => a.id.localeCompare(b.id);

/** The board as the user sees it: wikilink ids are random, so those links are named by their ends. */
function snapshot() {
  return {
    // Undone removals come back at the end of the maps, so order is not compared.
    cards: [...cards().cards.values()].map(({ id, md, metadata }) => ({ id, md, metadata })).sort(byId),
    placements: [...cards().placements.values()].sort((a, b) => a.cardId.localeCompare(b.cardId)),
    links: [...links().links.values()]
      .map((l) => (l.type === 'wikilink' ? `wiki ${l.fromId}>${l.toId}` : JSON.stringify(l)))
      .sort(),
    sections: [...sections().sections.values()],
  };
}

const NEW = makeCard('card-new', 'new text [[card-a]]');
const NEW_PLAIN = makeCard('card-new', 'new text');
const NEW_BOX = makePlacement('card-new', 900, 900);

beforeEach(() => {
  resetStores();
  history().clear();
  cards().hydrate(
    [
      makeCard('card-a', 'A links [[card-b]]', { metadata: { manualHeight: false } }),
      makeCard('card-b', 'B'),
      makeCard('card-c', 'C', { metadata: { color: 'red' } }),
      makeCard('card-lib', 'L'),
    ],
    [makePlacement('card-a', 0, 0), makePlacement('card-b', 600, 0), makePlacement('card-c', 0, 600)],
  );
  links().hydrate([makeLink('ab', 'card-a', 'card-b'), makeLink('sc', 'sec-1', 'card-c', { fromKind: 'section' })]);
  syncWikilinks('card-a', 'A links [[card-b]]');
  sections().hydrate([makeSection('sec-1', -100, -100, 1400, 600)]);
});

afterEach(() => {
  vi.useRealTimers();
});

const link = (id: string) => links().links.get(id)!;

// Each case makes its change the way its caller does and records it.
const kinds: [HistoryAction['kind'], () => void][] = [
  [
    'movePlacements',
    () => {
      cards().moveManyTo([
        { id: 'card-a', x: 50, y: 60 },
        { id: 'card-b', x: 70, y: 80 },
      ]);
      pushHistory({
        kind: 'movePlacements',
        cards: [
          { id: 'card-a', fromX: 0, fromY: 0, toX: 50, toY: 60 },
          { id: 'card-b', fromX: 600, fromY: 0, toX: 70, toY: 80 },
        ],
      });
    },
  ],
  [
    'resizeCard',
    () => {
      cards().setPlacementBox('card-a', 1, 2, 300, 200);
      cards().setMetadata('card-a', { manualHeight: true });
      pushHistory({
        kind: 'resizeCard',
        id: 'card-a',
        before: { x: 0, y: 0, width: 480, height: 320 },
        after: { x: 1, y: 2, width: 300, height: 200 },
        beforeManualHeight: false,
        afterManualHeight: true,
      });
    },
  ],
  [
    'resizeCard',
    () => {
      // A bottom edge that resized a split card's source pane: undo puts the pane back with the box.
      cards().setPlacementBox('card-a', 0, 0, 480, 520);
      cards().setMetadata('card-a', { sourcePaneH: 560 });
      pushHistory({
        kind: 'resizeCard',
        id: 'card-a',
        before: { x: 0, y: 0, width: 480, height: 320 },
        after: { x: 0, y: 0, width: 480, height: 520 },
        beforePanes: { sourcePaneH: undefined, notesPaneH: undefined },
        afterPanes: { sourcePaneH: 560, notesPaneH: undefined },
      });
    },
  ],
  [
    'addCard',
    () => {
      cards().addCard(NEW_PLAIN, NEW_BOX);
      pushHistory({ kind: 'addCard', card: NEW_PLAIN, placement: NEW_BOX });
    },
  ],
  [
    'removeCards',
    () => {
      const entries = [
        { card: cards().cards.get('card-b')!, placement: cards().placements.get('card-b')! },
        { card: cards().cards.get('card-lib')!, placement: null },
      ];
      const affectedLinks = [...links().linkIdsByNodeId.get('card-b')!].map(link);
      links().removeLinksForCards(['card-b', 'card-lib']);
      cards().removeCards(['card-b', 'card-lib']);
      pushHistory({ kind: 'removeCards', entries, affectedLinks });
    },
  ],
  [
    'setMetadataBatch',
    () => {
      applyMetadataBatch([
        { id: 'card-c', before: { color: 'red' }, after: { color: null } },
        { id: 'card-a', before: { tags: undefined }, after: { tags: ['t'] } },
      ]);
    },
  ],
  [
    'shiftSection',
    () => {
      const cardIds = sections().beginMoveSection('sec-1');
      sections().shiftSection('sec-1', 10, 20);
      cards().batchMove(cardIds, 10, 20);
      pushHistory({ kind: 'shiftSection', id: 'sec-1', dx: 10, dy: 20, cardIds });
    },
  ],
  [
    'resizeSection',
    () => {
      sections().resizeSection('sec-1', 0, 0, 50, 50);
      pushHistory({
        kind: 'resizeSection',
        id: 'sec-1',
        before: { x: -100, y: -100, width: 1400, height: 600 },
        after: { x: 0, y: 0, width: 50, height: 50 },
      });
    },
  ],
  [
    'addSection',
    () => {
      const section = makeSection('sec-2', 5000, 5000);
      sections().addSection(section);
      pushHistory({ kind: 'addSection', section });
    },
  ],
  [
    'removeSection',
    () => {
      const section = sections().sections.get('sec-1')!;
      const affectedLinks = [link('sc')];
      links().removeLinksForSection('sec-1');
      sections().removeSection('sec-1');
      pushHistory({ kind: 'removeSection', section, affectedLinks });
    },
  ],
  [
    'addLink',
    () => {
      const l = makeLink('bc', 'card-b', 'card-c');
      links().addLink(l);
      pushHistory({ kind: 'addLink', link: l });
    },
  ],
  [
    'removeLink',
    () => {
      const l = link('ab');
      links().removeLink('ab');
      pushHistory({ kind: 'removeLink', link: l });
    },
  ],
  [
    'reverseLink',
    () => {
      const before = link('sc');
      const after: Link = { ...before, fromId: 'card-c', toId: 'sec-1', fromKind: undefined, toKind: 'section' };
      links().removeLink('sc');
      links().addLink(after);
      pushHistory({ kind: 'reverseLink', before, after });
    },
  ],
  [
    'setCollapsed',
    () => {
      cards().setCollapsed('card-a', true);
      pushHistory({ kind: 'setCollapsed', id: 'card-a', from: false, to: true });
    },
  ],
  [
    'spawnAiCard',
    () => {
      const ai = [
        makeLink('ai_card-a_card-new', 'card-a', 'card-new'),
        makeLink('ai_card-b_card-new', 'card-b', 'card-new'),
      ];
      cards().addCard(NEW_PLAIN, NEW_BOX);
      links().addLinks(ai);
      pushHistory({ kind: 'spawnAiCard', card: NEW_PLAIN, placement: NEW_BOX, links: ai });
    },
  ],
  [
    'addCards',
    () => {
      const card = { ...NEW, md: 'copy [[card-b]] [[card-new]]' };
      const entries = [{ card, placement: NEW_BOX }];
      cards().addCardsWithPlacements(entries);
      syncWikilinks('card-new', card.md);
      pushHistory({ kind: 'addCards', entries });
    },
  ],
  [
    'setMd',
    () => {
      cards().updateMd('card-a', 'now [[card-c]]');
      syncWikilinks('card-a', 'now [[card-c]]');
      pushHistory({ kind: 'setMd', id: 'card-a', beforeMd: 'A links [[card-b]]', afterMd: 'now [[card-c]]' });
    },
  ],
  [
    'dragOutCut',
    () => {
      const l = makeLink('dragout_card-a_card-new', 'card-a', 'card-new');
      cards().updateMd('card-a', 'A [[card-new]]');
      cards().addCard(NEW, NEW_BOX);
      links().addLink(l);
      syncWikilinks('card-a', 'A [[card-new]]');
      syncWikilinks('card-new', NEW.md);
      pushHistory({
        kind: 'dragOutCut',
        sourceId: 'card-a',
        beforeMd: 'A links [[card-b]]',
        afterMd: 'A [[card-new]]',
        card: NEW,
        placement: NEW_BOX,
        link: l,
      });
    },
  ],
];

describe('history kinds', () => {
  it('covers all 17 kinds', () => {
    expect(new Set(kinds.map(([k]) => k)).size).toBe(17);
  });

  it.each(kinds)('%s: undo restores the board before, redo the board after', (_kind, perform) => {
    const before = snapshot();
    perform();
    const after = snapshot();
    expect(after).not.toEqual(before);
    history().undo();
    expect(snapshot()).toEqual(before);
    expect(history().canRedo()).toBe(true);
    history().redo();
    expect(snapshot()).toEqual(after);
    history().undo();
    expect(snapshot()).toEqual(before);
    expect(history()).toMatchObject({ past: [], future: [expect.objectContaining({ kind: _kind })] });
  });

  // A card outside every case names each card in its text, typed after the change (so not in the
  // history): its wikilinks must follow the cards that undo and redo take away and bring back.
  it.each(kinds)('%s: after each undo and redo the links equal a recomputation from every text', (_kind, perform) => {
    const reader = makeCard('card-reader');
    cards().addCardOnly(reader);
    perform();
    const names = ['card-a', 'card-b', 'card-c', 'card-lib', 'card-new'].map((id) => `[[${id}]]`).join(' ');
    writeAndSyncWikilinks('card-reader', names);
    for (const step of ['undo', 'redo', 'undo', 'redo'] as const) {
      history()[step]();
      const [heldWikilinks, fromTexts] = wikilinksAndRecomputation();
      expect(heldWikilinks, `wikilinks after ${step}`).toEqual(fromTexts);
      const [heldIndexes, rebuilt] = linkIndexesAndRecomputation();
      expect(heldIndexes, `link indexes after ${step}`).toEqual(rebuilt);
    }
  });

  it('records nothing while applying', () => {
    kinds.find(([k]) => k === 'setMd')![1]();
    history().undo();
    history().redo();
    expect(history().past).toHaveLength(1);
    expect(history().future).toHaveLength(0);
  });
});

describe('history details', () => {
  it('undoing addSection leaves the links to the section in place', () => {
    const section = makeSection('sec-2');
    sections().addSection(section);
    links().addLink(makeLink('to-sec', 'card-a', 'sec-2', { toKind: 'section' }));
    pushHistory({ kind: 'addSection', section });
    history().undo();
    expect(sections().sections.has('sec-2')).toBe(false);
    expect(link('to-sec')).toBeDefined();
  });

  it('undoing a reversed link leaves one link with that id, pointing the old way', () => {
    kinds.find(([k]) => k === 'reverseLink')![1]();
    history().undo();
    expect(link('sc')).toEqual(makeLink('sc', 'sec-1', 'card-c', { fromKind: 'section' }));
    expect([...links().links.keys()].filter((id) => id === 'sc')).toHaveLength(1);
  });

  it.each(['addCard', 'spawnAiCard'] as const)('redoing %s brings the wikilinks of its text into line', (kind) => {
    const placement = NEW_BOX;
    pushHistory(kind === 'addCard' ? { kind, card: NEW, placement } : { kind, card: NEW, placement, links: [] });
    history().undo();
    history().redo();
    expect(snapshot().links).toContain('wiki card-new>card-a');
  });

  it('undoing a removal after a text stopped naming the card brings back no wikilink that text no longer asks for', () => {
    kinds.find(([k]) => k === 'removeCards')![1]();
    writeAndSyncWikilinks('card-a', 'A links nothing');
    history().undo();
    const [heldWikilinks, fromTexts] = wikilinksAndRecomputation();
    expect(heldWikilinks).toEqual(fromTexts);
    expect(cards().cards.has('card-b')).toBe(true);
  });

  it('undoing a card creation after typing removes it; redo brings back the text it was created with', () => {
    cards().addCard(NEW, NEW_BOX);
    pushHistory({ kind: 'addCard', card: NEW, placement: NEW_BOX });
    useEditingStore.getState().setEditing('card-new');
    cards().updateMd('card-new', 'typed later');
    links().addLink(makeLink('drawn', 'card-b', 'card-new'));
    history().undo();
    expect(cards().cards.has('card-new')).toBe(false);
    expect(useEditingStore.getState().editingCardId).toBeNull();
    expect(links().linkIdsByNodeId.has('card-new')).toBe(false);
    history().redo();
    expect(cards().cards.get('card-new')!.md).toBe(NEW.md);
    expect(snapshot().links).toContain('wiki card-new>card-a');
  });

  it.each(['addCards', 'spawnAiCard', 'dragOutCut'] as const)(
    'undoing %s while its card is edited ends the editing',
    (kind) => {
      kinds.find(([k]) => k === kind)![1]();
      useEditingStore.getState().setEditing('card-new');
      history().undo();
      expect(useEditingStore.getState().editingCardId).toBeNull();
    },
  );

  it('undo leaves editing of an unrelated card alone', () => {
    kinds.find(([k]) => k === 'addCards')![1]();
    useEditingStore.getState().setEditing('card-b');
    history().undo();
    expect(useEditingStore.getState().editingCardId).toBe('card-b');
  });

  it('keeps the last 50 actions; the first can no longer be undone', () => {
    const actions: HistoryAction[] = Array.from({ length: STACK_LIMIT + 1 }, (_, i) => ({
      kind: 'setCollapsed',
      id: `c${i}`,
      from: false,
      to: true,
    }));
    for (const a of actions) pushHistory(a);
    expect(history().past).toHaveLength(STACK_LIMIT);
    expect(history().past[0]).toBe(actions[1]);
    expect(history().undoSpecific(itemAt(actions, 0))).toBe(false);
  });

  it('a push after undo empties the redo list', () => {
    kinds.find(([k]) => k === 'setCollapsed')![1]();
    history().undo();
    pushHistory({ kind: 'addLink', link: makeLink('x', 'card-a', 'card-c') });
    expect(history().canRedo()).toBe(false);
    const before = snapshot();
    history().redo();
    expect(snapshot()).toEqual(before);
  });

  it('undo and redo on empty lists do nothing', () => {
    const before = snapshot();
    history().undo();
    history().redo();
    expect(snapshot()).toEqual(before);
    expect(history().canUndo()).toBe(false);
  });

  it('applyMetadataBatch with no entries records nothing', () => {
    applyMetadataBatch([]);
    expect(history().past).toEqual([]);
  });
});

describe('undoSpecific', () => {
  function deleteB(): HistoryAction {
    kinds.find(([k]) => k === 'removeCards')![1]();
    return history().past.at(-1)!;
  }

  it('undoes an earlier action out of order, leaving later ones in place', () => {
    const removal = deleteB();
    cards().movePlacement('card-c', 5, 5);
    const move: HistoryAction = {
      kind: 'movePlacements',
      cards: [{ id: 'card-c', fromX: 0, fromY: 600, toX: 5, toY: 5 }],
    };
    pushHistory(move);
    expect(history().undoSpecific(removal)).toBe(true);
    expect(cards().cards.has('card-b') && cards().cards.has('card-lib')).toBe(true);
    expect(cards().placements.has('card-lib')).toBe(false);
    expect(link('ab')).toBeDefined();
    expect(snapshot().links).toContain('wiki card-a>card-b');
    expect(cards().placements.get('card-c')).toMatchObject({ x: 5, y: 5 });
    expect(history()).toMatchObject({ past: [move], future: [] });
    history().undo();
    expect(cards().placements.get('card-c')).toMatchObject({ x: 0, y: 600 });
  });

  it('is a plain undo when the action is the last one', () => {
    const removal = deleteB();
    expect(history().undoSpecific(removal)).toBe(true);
    expect(history()).toMatchObject({ past: [], future: [removal] });
  });

  it('does nothing once the action was already undone', () => {
    const removal = deleteB();
    history().undo();
    const before = snapshot();
    expect(history().undoSpecific(removal)).toBe(false);
    expect(snapshot()).toEqual(before);
  });
});
