// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHistoryStore } from '../../history';
import { useCardStore, useLinkStore, useSectionStore, type Placement } from '../../store';
import { useCardZOrderStore, useSelectionStore } from '../../session';
import { makePlacement, makeSection } from '../../store/testFixtures';
import { fitCardHeight } from '../../card';
import { placeCards, resetBoard } from '../boardFixture';
import { driveFrames } from '../frameDriver';
import { useLinkDraft } from '../linkDraftStore';
import { cardsInArea, hitCardAtPoint, inStackingOrder } from './geometry';
import { finishLinkDraft, isLinkPairAllowed } from './linkDraft';
import { flushNudgeHistory, nudgeSelection } from './nudge';
import { startPlacementDrag } from './placementDrag';

const collapsed = (p: Placement): Placement => ({ ...p, collapsed: true });
const history = () => useHistoryStore.getState().past;

beforeEach(() => {
  vi.useFakeTimers();
  resetBoard();
  useHistoryStore.getState().clear();
  useCardZOrderStore.getState().reset();
  useLinkStore.getState().hydrate([]);
  useSectionStore.getState().hydrate([]);
});

afterEach(() => {
  flushNudgeHistory();
  vi.useRealTimers();
});

describe('hit tests on drawn boxes', () => {
  it('takes the card brought to the front last where painted cards overlap, and paints it last', () => {
    placeCards([makePlacement('a', 0, 0), makePlacement('b', 100, 100), makePlacement('c', 200, 200)]);
    expect(hitCardAtPoint(250, 250)).toBe('c');
    useCardZOrderStore.getState().bringToFront('a');
    expect(hitCardAtPoint(250, 250)).toBe('a');
    expect(inStackingOrder(['a', 'b', 'c'])).toEqual(['b', 'c', 'a']);
  });

  it('sees a collapsed card only as its 42-pixel header', () => {
    placeCards([collapsed(makePlacement('folded', 0, 0)), makePlacement('under', 0, 100)]);
    expect(hitCardAtPoint(10, 41)).toBe('folded');
    expect(hitCardAtPoint(10, 60)).toBeNull();
    expect(hitCardAtPoint(10, 150)).toBe('under');
    expect(cardsInArea({ minX: 0, minY: 50, maxX: 40, maxY: 90 })).toEqual([]);
  });
});

describe('nudging', () => {
  beforeEach(() => placeCards([makePlacement('a', 0, 0), makePlacement('b', 1000, 0)]));

  it('makes a quick run one step and a run after a pause another', () => {
    useSelectionStore.getState().set(['a']);
    for (let i = 0; i < 3; i++) {
      nudgeSelection(1, 0);
      vi.advanceTimersByTime(100);
    }
    expect(history()).toHaveLength(0);
    vi.advanceTimersByTime(400);
    nudgeSelection(0, 22);
    vi.advanceTimersByTime(400);
    expect(history()).toEqual([
      { kind: 'movePlacements', cards: [{ id: 'a', fromX: 0, fromY: 0, toX: 3, toY: 0 }] },
      { kind: 'movePlacements', cards: [{ id: 'a', fromX: 3, fromY: 0, toX: 3, toY: 22 }] },
    ]);
  });

  it('ends a run at once when the selection changes or a drag begins', () => {
    useSelectionStore.getState().set(['a']);
    nudgeSelection(1, 0);
    useSelectionStore.getState().set(['b']);
    nudgeSelection(-1, 0);
    expect(history()).toHaveLength(1);
    startPlacementDrag({ grabbedId: 'b', ids: ['b'], pressX: 0, pressY: 0, snap: false })!.end();
    expect(history().map((a) => a.kind)).toEqual(['movePlacements', 'movePlacements']);
  });
});

describe('dragging placements', () => {
  it('moves the set and the height fits of the frame in one update per frame, ends a pending move, its fits and its rounding in one, and records one step', () => {
    const frames = driveFrames();
    placeCards([makePlacement('a', 0, 0), makePlacement('b', 600, 0), makePlacement('c', 0, 900)]);
    let updates = 0;
    const stop = useCardStore.subscribe(() => updates++);
    const drag = startPlacementDrag({ grabbedId: 'a', ids: ['a', 'b'], pressX: 500, pressY: 500, snap: false })!;
    drag.move(502, 500);
    expect(drag.moved).toBe(false);
    for (const x of [510, 520.3, 530.6]) drag.move(x, 510.2);
    fitCardHeight('c', 333);
    frames.step();
    expect(updates).toBe(1);
    expect(useCardStore.getState().placements.get('c')?.height).toBe(333);
    // A fit alone still reaches the store in the next frame.
    fitCardHeight('a', 222);
    expect(updates).toBe(1);
    frames.step();
    expect(updates).toBe(2);
    drag.move(540.4, 510.2);
    fitCardHeight('b', 444);
    drag.end();
    expect(updates).toBe(3);
    fitCardHeight('c', 555);
    expect(updates).toBe(4);
    stop();
    frames.restore();
    const { placements } = useCardStore.getState();
    expect(['a', 'b', 'c'].map((id) => placements.get(id)).map((p) => [p?.x, p?.y, p?.height])).toEqual([
      [40, 10, 222],
      [640, 10, 444],
      [0, 900, 555],
    ]);
    expect(history()).toEqual([
      {
        kind: 'movePlacements',
        cards: [
          { id: 'a', fromX: 0, fromY: 0, toX: 40, toY: 10 },
          { id: 'b', fromX: 600, fromY: 0, toX: 640, toY: 10 },
        ],
      },
    ]);
    expect(document.body.classList.contains('vellora-dragging')).toBe(false);
  });

  it.each([
    ['after a move that arrived', [[520, 515]], { x: 160, y: 120 }],
    ['with no move before it', [], { x: 160, y: 120 }],
    ['within the press threshold', [], { x: 2, y: 1 }],
  ])('lands the cards where the button went up, %s', (_name, moves, release) => {
    placeCards([makePlacement('a', 0, 0)]);
    const drag = startPlacementDrag({ grabbedId: 'a', ids: ['a'], pressX: 500, pressY: 500, snap: false })!;
    for (const [x, y] of moves) drag.move(x!, y!);
    const dragged = release.x > 2;
    expect(drag.end({ x: 500 + release.x, y: 500 + release.y })).toBe(dragged);
    const p = useCardStore.getState().placements.get('a');
    expect([p?.x, p?.y]).toEqual(dragged ? [release.x, release.y] : [0, 0]);
    expect(history()).toHaveLength(dragged ? 1 : 0);
  });
});

describe('link drafting', () => {
  beforeEach(() => {
    placeCards([makePlacement('a', 0, 0), makePlacement('b', 1000, 0), makePlacement('inside', 2100, 2100)]);
    useSectionStore.getState().hydrate([makeSection('s', 2000, 2000, 1000, 1000)]);
  });

  it.each([
    ['a', 'card', 'a', 'card', false],
    ['a', 'card', 'b', 'card', true],
    ['inside', 'card', 's', 'section', false],
    ['s', 'section', 'inside', 'card', false],
    ['a', 'card', 's', 'section', true],
  ] as const)('%s (%s) to %s (%s) allowed: %s', (a, ak, b, bk, allowed) => {
    expect(isLinkPairAllowed({ id: a, kind: ak }, { id: b, kind: bk })).toBe(allowed);
  });

  it('links once per direction, records it, and hands a question draft to its callback instead', () => {
    const draw = (from: string, to: string) => {
      useLinkDraft.getState().start(from, 'card', 0, 0);
      finishLinkDraft({ id: to, kind: 'card' });
    };
    draw('a', 'b');
    draw('a', 'b');
    draw('b', 'a');
    draw('a', 'a');
    const links = [...useLinkStore.getState().links.values()].map((l) => [l.fromId, l.toId, l.type]);
    expect(links).toEqual([
      ['a', 'b', 'manual'],
      ['b', 'a', 'manual'],
    ]);
    expect(history().map((a) => a.kind)).toEqual(['addLink', 'addLink']);

    const answered = vi.fn();
    useLinkDraft.getState().start('a', 'card', 0, 0);
    useLinkDraft.getState().setOnDrop(answered);
    finishLinkDraft({ id: 'inside', kind: 'card' });
    expect(answered).toHaveBeenCalledWith('inside');
    expect(useLinkStore.getState().links.size).toBe(2);
  });

  it('gives a link to a section its kind', () => {
    useLinkDraft.getState().start('a', 'card', 0, 0);
    finishLinkDraft({ id: 's', kind: 'section' });
    expect([...useLinkStore.getState().links.values()][0]).toMatchObject({ toKind: 'section', fromId: 'a' });
  });
});
