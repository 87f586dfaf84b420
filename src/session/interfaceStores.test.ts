import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  activeEditorCardId,
  flushActiveEditor,
  insertIntoActiveEditor,
  registerActiveEditorFlush,
  registerActiveEditorInsert,
  unregisterActiveEditorFlush,
  unregisterActiveEditorInsert,
  useEditingStore,
} from './editingStore';
import { useLinkSelection } from './linkSelection';
import { useNewCardFlash } from './newCardFlash';
import { useSelectionStore } from './selectionStore';
import { countPublications, resetSessionStores } from './testFixtures';
import { useCardZOrderStore } from './zOrderStore';

beforeEach(resetSessionStores);

describe('selection', () => {
  it('toggles, sets and clears; unchanged selections publish nothing', () => {
    const s = () => useSelectionStore.getState();
    s().toggle('a');
    s().toggle('b');
    s().toggle('a');
    expect([...s().selectedIds]).toEqual(['b']);
    expect(countPublications(useSelectionStore, () => s().set(['b']))).toBe(0);
    s().set(['c', 'd']);
    expect([...s().selectedIds]).toEqual(['c', 'd']);
    s().clear();
    expect(countPublications(useSelectionStore, () => s().clear())).toBe(0);
  });

  it('link selection publishes only a different id', () => {
    useLinkSelection.getState().select('l');
    expect(countPublications(useLinkSelection, () => useLinkSelection.getState().select('l'))).toBe(0);
    expect(useLinkSelection.getState().selectedLinkId).toBe('l');
  });
});

describe('editing store', () => {
  const s = () => useEditingStore.getState();

  it.each([
    ['a point with an id is kept', 'a', { x: 1, y: 2 }, { x: 1, y: 2 }],
    ['no point', 'a', undefined, null],
    ['a point while ending editing is dropped', null, { x: 1, y: 2 }, null],
  ])('setEditing: %s', (_name, id, point, expected) => {
    s().setEditingNewCard('other');
    s().setEditing(id, point);
    expect(s()).toMatchObject({ editingCardId: id, enterPoint: expected, caretAtTitle: false });
  });

  it('consumes the enter point and the title caret once, publishing only when set', () => {
    s().setEditing('a', { x: 3, y: 4 });
    expect(s().consumeEnterPoint()).toEqual({ x: 3, y: 4 });
    expect(countPublications(useEditingStore, () => expect(s().consumeEnterPoint()).toBeNull())).toBe(0);
    s().setEditingNewCard('b');
    expect(s().consumeCaretAtTitle()).toBe(true);
    expect(countPublications(useEditingStore, () => expect(s().consumeCaretAtTitle()).toBe(false))).toBe(0);
    expect(countPublications(useEditingStore, () => s().setEditing('b'))).toBe(0);
  });

  it('keeps a newer flush registration when an older editor unregisters', () => {
    const older = vi.fn();
    const newer = vi.fn();
    registerActiveEditorFlush(older);
    registerActiveEditorFlush(newer);
    unregisterActiveEditorFlush(older);
    flushActiveEditor();
    expect(newer).toHaveBeenCalledOnce();
    expect(older).not.toHaveBeenCalled();
    unregisterActiveEditorFlush(newer);
    flushActiveEditor();
    expect(newer).toHaveBeenCalledOnce();
  });

  it('routes inserted text to the registered editor only', () => {
    const older = vi.fn();
    const newer = vi.fn();
    registerActiveEditorInsert('a', older);
    registerActiveEditorInsert('b', newer);
    unregisterActiveEditorInsert(older);
    expect(activeEditorCardId()).toBe('b');
    insertIntoActiveEditor('hello');
    expect(newer).toHaveBeenCalledWith('hello');
    unregisterActiveEditorInsert(newer);
    expect(activeEditorCardId()).toBeNull();
    insertIntoActiveEditor('lost');
    expect(newer).toHaveBeenCalledOnce();
  });
});

describe('z-order', () => {
  it('raises cards with a growing counter and resets', () => {
    const s = () => useCardZOrderStore.getState();
    s().bringToFront('a');
    s().bringToFront('b');
    s().bringToFront('a');
    expect(s().order).toEqual(
      new Map([
        ['a', 3],
        ['b', 2],
      ]),
    );
    s().reset();
    expect(s()).toMatchObject({ order: new Map(), counter: 0 });
    expect(countPublications(useCardZOrderStore, () => s().reset())).toBe(0);
  });
});

describe('new-card flash', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('drops each id after a second; the first timer removes an id flashed twice', () => {
    vi.useFakeTimers();
    const s = () => useNewCardFlash.getState();
    expect(countPublications(useNewCardFlash, () => s().flash([]))).toBe(0);
    s().flash(['a', 'b']);
    vi.advanceTimersByTime(500);
    s().flash(['a']);
    expect([...s().ids]).toEqual(['a', 'b']);
    vi.advanceTimersByTime(500);
    expect(s().ids.size).toBe(0);
    expect(countPublications(useNewCardFlash, () => vi.advanceTimersByTime(500))).toBe(0);
  });
});
