// @vitest-environment happy-dom
import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBoard, placeCards, cameraNow } from '../../canvas/boardFixture';
import { flushNudgeHistory, applyResize } from '../../canvas';
import { useHistoryStore } from '../../history';
import { useCardStore, useLinkStore, type Placement } from '../../store';
import { useEditingStore, useLinkSelection, useSelectionStore } from '../../session';
import { makeLink, makePlacement } from '../../store/testFixtures';
import { handleCanvasKey } from './useCanvasKeyboard';
import { useBoxSelect } from './useBoxSelect';
import { CARD_RESIZE_LIMITS, useCardResize } from './useCardResize';

const history = () => useHistoryStore.getState().past;
const box = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });
const key = (k: string, init: KeyboardEventInit = {}, target: EventTarget = document.body) => {
  const e = new KeyboardEvent('keydown', { key: k, cancelable: true, ...init });
  Object.defineProperty(e, 'target', { value: target });
  return { taken: handleCanvasKey(e), prevented: e.defaultPrevented };
};

beforeEach(() => {
  vi.useFakeTimers();
  resetBoard();
  useHistoryStore.getState().clear();
  useLinkStore.getState().hydrate([]);
  useLinkSelection.getState().select(null);
});

afterEach(() => {
  flushNudgeHistory();
  vi.useRealTimers();
});

describe('applyResize with the card limits', () => {
  const start = box(100, 100, 480, 320);
  it.each([
    ['w', 400, 0, box(440, 100, 140, 320)],
    ['n', 0, 300, box(100, 340, 480, 80)],
    ['e', 2000, 0, box(100, 100, 1200, 320)],
    ['s', 0, 2000, box(100, 100, 480, 1200)],
    ['nw', -20, -30, box(80, 70, 500, 350)],
  ] as const)('%s by (%s, %s)', (direction, dx, dy, want) => {
    expect(applyResize(start, direction, dx, dy, CARD_RESIZE_LIMITS)).toEqual(want);
  });
});

describe('board keys', () => {
  it('pans by 40 px, or by a third of the visible area with Shift, when nothing is selected', () => {
    placeCards([makePlacement('a', 0, 0)]);
    expect(key('ArrowRight')).toEqual({ taken: true, prevented: true });
    expect(cameraNow()).toMatchObject({ x: -40, y: 0 });
    key('ArrowDown', { shiftKey: true });
    expect(cameraNow()).toMatchObject({ x: -40, y: -249 });
  });

  it('leaves arrows alone while a card is edited or a text field has the focus', () => {
    placeCards([makePlacement('a', 0, 0)]);
    const field = document.createElement('input');
    expect(key('ArrowRight', {}, field).taken).toBe(false);
    useEditingStore.getState().setEditing('a');
    expect(key('ArrowRight').taken).toBe(false);
    expect(cameraNow()).toMatchObject({ x: 0, y: 0 });
  });

  it('nudges the selection by 1, or 22 with Shift', () => {
    placeCards([makePlacement('a', 0, 0)]);
    useSelectionStore.getState().set(['a']);
    key('ArrowLeft');
    key('ArrowDown', { shiftKey: true });
    expect(useCardStore.getState().placements.get('a')).toMatchObject({ x: -1, y: 22 });
  });

  it('expands a collapsed selected card on Enter, then opens it', () => {
    placeCards([{ ...makePlacement('a', 0, 0), collapsed: true }]);
    useSelectionStore.getState().set(['a']);
    key('Enter');
    expect(useCardStore.getState().placements.get('a')?.collapsed).toBeUndefined();
    expect(useEditingStore.getState().editingCardId).toBeNull();
    key('Enter');
    expect(useEditingStore.getState().editingCardId).toBe('a');
    expect(history()).toEqual([]);
  });

  it('on Escape leaves the edited card selected, then clears the selection', () => {
    placeCards([makePlacement('a', 0, 0)]);
    useEditingStore.getState().setEditing('a');
    key('Escape');
    expect(useSelectionStore.getState().selectedIds).toEqual(new Set(['a']));
    key('Escape');
    expect(useSelectionStore.getState().selectedIds.size).toBe(0);
  });

  it('deletes a selected link when no card is selected, and leaves Ctrl+D with no selection to the system', () => {
    placeCards([makePlacement('a', 0, 0), makePlacement('b', 600, 0)]);
    const link = makeLink('l1', 'a', 'b');
    useLinkStore.getState().hydrate([link]);
    useLinkSelection.getState().select('l1');
    expect(key('d', { ctrlKey: true }).taken).toBe(false);
    expect(key('Delete').taken).toBe(true);
    expect(useLinkStore.getState().links.size).toBe(0);
    expect(history()).toEqual([{ kind: 'removeLink', link }]);
  });

  it('goes to the nearest card by Ctrl+arrow, and leaves the key alone on an empty board', () => {
    expect(key('ArrowRight', { ctrlKey: true }).taken).toBe(false);
    placeCards([makePlacement('a', 0, 0), makePlacement('b', 700, 0), makePlacement('c', 600, 500)]);
    useSelectionStore.getState().set(['a']);
    expect(key('ArrowRight', { ctrlKey: true })).toEqual({ taken: true, prevented: true });
    expect([...useSelectionStore.getState().selectedIds]).toEqual(['b']);
  });
});

describe('resizing a live card', () => {
  function Handle({ id }: { id: string }) {
    const r = useCardResize(id);
    return (
      <div
        data-testid="handle"
        onPointerDown={r.handlers.makeResizeDown('s')}
        onPointerMove={r.handlers.onResizeMove}
        onPointerUp={r.handlers.onResizeUp}
      />
    );
  }
  const drag = (dy: number) => {
    const handle = document.querySelector('[data-testid="handle"]')!;
    act(() => {
      fireEvent.pointerDown(handle, { button: 0, pointerId: 1, clientX: 0, clientY: 0 });
      fireEvent.pointerMove(handle, { pointerId: 1, clientX: 0, clientY: dy });
      fireEvent.pointerUp(handle, { pointerId: 1, clientX: 0, clientY: dy });
    });
  };
  const card = () => useCardStore.getState().cards.get('a')!;

  it('records one step with whole pixels and the manual height it switched on', () => {
    placeCards([makePlacement('a', 0, 0)] as Placement[]);
    render(<Handle id="a" />);
    drag(40.6);
    expect(useCardStore.getState().placements.get('a')).toMatchObject({ height: 361 });
    expect(card().metadata.manualHeight).toBe(true);
    expect(history()).toEqual([
      {
        kind: 'resizeCard',
        id: 'a',
        before: { x: 0, y: 0, width: 480, height: 320 },
        after: { x: 0, y: 0, width: 480, height: 361 },
        beforeManualHeight: false,
        afterManualHeight: true,
      },
    ]);
  });

  it('ends a pending nudge run before it resizes, so undo never merges the two', () => {
    placeCards([makePlacement('a', 0, 0)]);
    render(<Handle id="a" />);
    useSelectionStore.getState().set(['a']);
    key('ArrowRight');
    drag(50);
    expect(history().map((a) => a.kind)).toEqual(['movePlacements', 'resizeCard']);
  });

  it('switches manual height off again and records nothing when the height ends where it began', () => {
    placeCards([makePlacement('a', 0, 0)]);
    render(<Handle id="a" />);
    drag(0.3);
    expect(card().metadata.manualHeight).toBe(false);
    expect(history()).toEqual([]);
  });
});

describe('selecting by box', () => {
  function Board() {
    const b = useBoxSelect();
    return (
      <div
        data-testid="board"
        onPointerDown={b.onPointerDownEmpty}
        onPointerMove={b.onContainerPointerMove}
        onPointerUp={b.onContainerPointerUp}
      />
    );
  }
  /** Presses at the first point, moves through the rest a frame apart and releases at the last. */
  const sweep = (points: [number, number][], shiftKey = false) => {
    const board = document.querySelector('[data-testid="board"]')!;
    const [[x0, y0], ...rest] = points as [[number, number], ...[number, number][]];
    const at = (x: number, y: number) => ({ button: 0, pointerId: 1, clientX: x, clientY: y, shiftKey });
    act(() => void fireEvent.pointerDown(board, at(x0, y0)));
    for (const [x, y] of rest) {
      act(() => {
        fireEvent.pointerMove(board, at(x, y));
        vi.advanceTimersByTime(20);
      });
    }
    const [x, y] = rest.at(-1) ?? [x0, y0];
    act(() => void fireEvent.pointerUp(board, at(x, y)));
  };
  const selected = () => [...useSelectionStore.getState().selectedIds].sort();

  it.each([
    [
      'replaces the selection with the cards the box touches as it grows and shrinks',
      [
        [150, 50],
        [250, 50],
        [90, 90],
      ],
      false,
      ['a'],
    ],
    [
      'adds them to the selection with Shift',
      [
        [150, 50],
        [90, 90],
      ],
      true,
      ['a', 'c'],
    ],
    [
      'leaves the selection as it was while the box meets no card',
      [
        [150, 150],
        [190, 190],
      ],
      false,
      ['c'],
    ],
    [
      'clears the selection on a press that does not move',
      [
        [150, 150],
        [151, 151],
      ],
      false,
      [],
    ],
  ] as const)('%s', (_name, points, shiftKey, expected) => {
    placeCards([makePlacement('a', 0, 0, 100, 100), makePlacement('b', 200, 0, 100, 100), makePlacement('c', 0, 400)]);
    useSelectionStore.getState().set(['c']);
    render(<Board />);
    sweep(points as unknown as [number, number][], shiftKey);
    expect(selected()).toEqual(expected);
  });
});
