// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDialogStore, itemAt } from '../lib';
import { jumpToCard, useCameraStore } from '../canvas';
import { useHistoryStore } from '../history';
import { createCardAt, createCardWithMd, deleteCards, duplicateCards } from './cardOperations';
import {
  useCardStore,
  newBlankCardMd,
  newCardMd,
  newQuestionSetMd,
  useLinkStore,
  useSectionStore,
  writeAndSyncWikilinks,
} from '../store';
import { createSectionFromSelectionOrCenter } from './createSection';
import {
  registerActiveEditorFlush,
  unregisterActiveEditorFlush,
  useEditingStore,
  useNewCardFlash,
  useSelectionStore,
  useCardZOrderStore,
} from '../session';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';

vi.mock('../canvas/cameraFlights', () => ({ jumpToCard: vi.fn() }));

const cards = () => useCardStore.getState();
const links = () => useLinkStore.getState();
const history = () => useHistoryStore.getState();
const lastToast = () => useDialogStore.getState().toasts.at(-1);

beforeEach(() => {
  vi.useFakeTimers({ now: 5000 });
  resetStores();
  history().clear();
  useDialogStore.setState({ toasts: [] });
  useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
  vi.mocked(jumpToCard).mockClear();
  cards().hydrate(
    [
      makeCard('card-a', 'A [[card-a]] [[card-b]]', {
        luhmannId: '1a',
        metadata: {
          tags: ['t'],
          color: 'red',
          aiSummaryOf: ['x'],
          aiSourceCardId: 'x',
          aiSourceCardIds: ['x'],
          aiConvId: 'c',
          aiMsgId: 'm',
        },
      }),
      makeCard('card-b', 'B'),
      makeCard('card-lib', 'library'),
    ],
    [makePlacement('card-a', 10, 20, 300, 200), { ...makePlacement('card-b', 600, 0), collapsed: true }],
  );
  links().hydrate([
    makeLink('ab', 'card-a', 'card-b'),
    makeLink('ba', 'card-b', 'card-a'),
    makeLink('lib', 'card-lib', 'card-b'),
  ]);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('card templates', () => {
  it.each([
    [
      'default card',
      newCardMd(),
      '# \n- \n<details open data-tavik="source">\n<summary>原文</summary>\n\n\n\n</details>',
    ],
    ['blank card', newBlankCardMd(), '# \n'],
    ['question set', newQuestionSetMd(), '# \n\n- [?] '],
  ])('%s', (_name, md, expected) => {
    expect(md).toBe(expected);
  });
});

describe('createCardWithMd', () => {
  it('centres a 480 x 320 card on the point, rounding halves upward, and opens it for typing', () => {
    const id = createCardWithMd(100.5, 0, 'hello');
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(cards().cards.get(id)).toEqual({ id, md: 'hello', metadata: {}, createdAt: 5000, updatedAt: 5000 });
    expect(cards().placements.get(id)).toEqual({ cardId: id, x: -139, y: -160, width: 480, height: 320 });
    expect(useNewCardFlash.getState().ids.has(id)).toBe(true);
    expect(history().past).toEqual([
      { kind: 'addCard', card: cards().cards.get(id), placement: cards().placements.get(id) },
    ]);
    expect(useEditingStore.getState()).toMatchObject({ editingCardId: id, caretAtTitle: true });
    expect(jumpToCard).not.toHaveBeenCalled();
  });

  it('stacks the new card above an older card that was brought to the front', () => {
    useCardZOrderStore.getState().bringToFront('older');
    const id = createCardWithMd(0, 0, 'new');
    const { order } = useCardZOrderStore.getState();
    expect(order.get(id)).toBeGreaterThan(order.get('older')!);
  });

  it.each([
    [0.5, true],
    [0.8, false],
  ])('at zoom %s flies to the card as a preview: %s', (zoom, flies) => {
    useCameraStore.setState({ zoom });
    const id = createCardAt(0, 0);
    expect(cards().cards.get(id)!.md).toBe(newCardMd());
    expect(vi.mocked(jumpToCard).mock.calls).toEqual(flies ? [[id, true]] : []);
  });
});

describe('deleteCards', () => {
  it.each([
    ['an empty list', []],
    ['only unknown ids', ['ghost']],
  ])('does nothing for %s', (_name, ids) => {
    deleteCards(ids);
    expect(cards().cards.size).toBe(3);
    expect(history().past).toEqual([]);
    expect(lastToast()).toBeUndefined();
  });

  it('removes cards, placements and touching links, records each link once, and offers undo', () => {
    useEditingStore.getState().setEditing('card-b');
    deleteCards(['card-a', 'card-b', 'card-a', 'ghost']);
    expect([...cards().cards.keys()]).toEqual(['card-lib']);
    expect(cards().placements.size).toBe(0);
    expect(links().links.size).toBe(0);
    expect(useEditingStore.getState().editingCardId).toBeNull();
    const action = history().past.at(-1)!;
    expect(action).toMatchObject({
      kind: 'removeCards',
      entries: [{ card: { id: 'card-a' } }, { card: { id: 'card-b' } }],
    });
    expect(action.kind === 'removeCards' && action.affectedLinks.map((l) => l.id).sort()).toEqual(['ab', 'ba', 'lib']);
    expect(lastToast()).toMatchObject({ message: '已刪除 2 張卡片', kind: 'info', action: { label: '復原' } });
  });

  it('the toast undoes exactly this deletion even after a later change', () => {
    deleteCards(['card-a', 'card-b']);
    const undoButton = lastToast()!.action!;
    createCardWithMd(0, 0, 'later');
    undoButton.onClick();
    expect(cards().cards.size).toBe(4);
    expect(cards().placements.get('card-b')).toMatchObject({ collapsed: true });
    expect([...links().links.keys()].sort()).toEqual(['ab', 'ba', 'lib']);
    expect(history().past.map((a) => a.kind)).toEqual(['addCard']);
  });

  it('writes the open editor text first, so undo brings back what was typed', () => {
    useEditingStore.getState().setEditing('card-a');
    const flush = () => writeAndSyncWikilinks('card-a', 'typed just now');
    registerActiveEditorFlush(flush);
    deleteCards(['card-a']);
    unregisterActiveEditorFlush(flush);
    history().undo();
    expect(cards().cards.get('card-a')!.md).toBe('typed just now');
  });
});

describe('duplicateCards', () => {
  it('copies placed cards 24 pixels down and right without AI origin or luhmannId', () => {
    const copies = duplicateCards(['card-a', 'card-lib', 'card-b']);
    const [copyA, copyB, rest] = [itemAt(copies, 0), itemAt(copies, 1), copies.slice(2)];
    expect(rest).toEqual([]);
    expect(cards().cards.get(copyA)).toEqual({
      id: copyA,
      md: 'A [[card-a]] [[card-b]]',
      metadata: { tags: ['t'], color: 'red' },
      createdAt: 5000,
      updatedAt: 5000,
    });
    expect(cards().placements.get(copyA)).toEqual({ cardId: copyA, x: 34, y: 44, width: 300, height: 200 });
    expect(cards().placements.get(copyB)).toEqual({
      cardId: copyB,
      x: 624,
      y: 24,
      width: 480,
      height: 320,
      collapsed: true,
    });
    expect(history().past.at(-1)).toMatchObject({
      kind: 'addCards',
      entries: [{ card: { id: copyA } }, { card: { id: copyB } }],
    });
    expect([...useNewCardFlash.getState().ids]).toEqual([copyA, copyB]);
  });

  it('gives copies their own wikilinks, a self-reference pointing at the source, and no manual links', () => {
    const [copy] = duplicateCards(['card-a']);
    const fromCopy = [...links().links.values()].filter((l) => l.fromId === copy || l.toId === copy);
    expect(fromCopy.map((l) => [l.type, l.toId]).sort()).toEqual([
      ['wikilink', 'card-a'],
      ['wikilink', 'card-b'],
    ]);
  });

  it('returns no ids and records nothing when no card is placed', () => {
    expect(duplicateCards(['card-lib', 'ghost'])).toEqual([]);
    expect(history().past).toEqual([]);
  });

  it('copies the text the open editor holds', () => {
    useEditingStore.getState().setEditing('card-b');
    const flush = () => writeAndSyncWikilinks('card-b', 'fresh text');
    registerActiveEditorFlush(flush);
    const copy = itemAt(duplicateCards(['card-b']), 0);
    unregisterActiveEditorFlush(flush);
    expect(cards().cards.get(copy)!.md).toBe('fresh text');
  });
});

describe('createSectionFromSelectionOrCenter', () => {
  beforeEach(() => {
    (window as unknown as { happyDOM: { setViewport(v: object): void } }).happyDOM.setViewport({
      width: 1000,
      height: 800,
    });
  });

  it('frames two or more selected cards with padding 80 and clears the selection', () => {
    useSelectionStore.getState().set(['card-a', 'card-b']);
    createSectionFromSelectionOrCenter();
    const [section] = useSectionStore.getState().sections.values();
    expect(section).toMatchObject({
      label: '群組',
      color: '#8b5a71',
      createdAt: 5000,
      x: -70,
      y: -80,
      width: 1230,
      height: 480,
    });
    expect(history().past).toEqual([{ kind: 'addSection', section }]);
    expect(useSelectionStore.getState().selectedIds.size).toBe(0);
  });

  it.each([
    ['one selected card', ['card-a']],
    ['selected cards without placements', ['card-lib', 'ghost']],
    ['no selection', []],
  ])('with %s makes a 400 x 300 frame centred under the window centre', (_name, selected) => {
    useCameraStore.setState({ x: 100, y: 0, zoom: 2 });
    useSelectionStore.getState().set(selected);
    createSectionFromSelectionOrCenter();
    const [section] = useSectionStore.getState().sections.values();
    // Window centre (500, 400) is world ((500 - 100) / 2, 400 / 2) = (200, 200).
    expect(section).toMatchObject({ x: 0, y: 50, width: 400, height: 300 });
    expect(useSelectionStore.getState().selectedIds.size).toBe(0);
  });
});
