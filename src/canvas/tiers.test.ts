import { beforeEach, describe, expect, it, vi } from 'vitest';
import { makeCard, makePlacement } from '../store/testFixtures';
import type { Placement } from '../store';

let tiers: typeof import('./tiers');
let state: import('./tiers').TierState;
let settings: (typeof import('../session'))['useUiStore'];
let cardStore: (typeof import('../store'))['useCardStore'];

// The tier state lives for the page; each test starts a fresh page, stores included.
beforeEach(async () => {
  vi.resetModules();
  tiers = await import('./tiers');
  state = tiers.createTierState();
  settings = (await import('../session')).useUiStore;
  cardStore = (await import('../store')).useCardStore;
  settings.setState({ fullCardZoom: 0.5 });
});

function placeAll(placements: Placement[]) {
  cardStore.getState().hydrate(
    placements.map((p) => makeCard(p.cardId)),
    placements,
  );
}

/** Cards of 480 × 320 on a grid, centred on the board's centre at zoom 1 for a 1280 × 800 board. */
function grid(count: number, columns: number): Placement[] {
  return Array.from({ length: count }, (_, i) =>
    makePlacement(`c${String(i).padStart(4, '0')}`, (i % columns) * 100, Math.floor(i / columns) * 100, 480, 320),
  );
}

const ids = (placements: Placement[]) => placements.map((p) => p.cardId).sort();
const cam = (zoom: number, x = 0, y = 0) => ({ x, y, zoom });

describe('tier decision', () => {
  it.each([
    // from a low zoom upwards, then from a high zoom downwards, with the default setting 0.5
    [0.3, 0.53, false],
    [0.3, 0.535, true],
    [1, 0.47, true],
    [1, 0.464, false],
  ])('coming from %s, zoom %s is high: %s', (from, zoom, high) => {
    tiers.highTierAt(state, from, 0);
    expect(tiers.highTierAt(state, zoom, 1000)).toBe(high);
  });

  it('enters the high tier at exactly 0.214 with the setting 0.2', () => {
    settings.setState({ fullCardZoom: 0.2 });
    expect(tiers.tierBounds(0.2)).toEqual({ enter: 0.214, leave: 0.186 });
    tiers.highTierAt(state, 0.1, 0);
    expect(tiers.highTierAt(state, 0.214, 1000)).toBe(true);
  });

  it('switches at the next check when the setting changes, without a zoom change', () => {
    tiers.highTierAt(state, 0.4, 0);
    expect(tiers.highTierAt(state, 0.4, 1000)).toBe(false);
    settings.setState({ fullCardZoom: 0.3 });
    expect(tiers.highTierAt(state, 0.4, 2000)).toBe(true);
    expect(tiers.tierFadeProgress(state, 2100)).toBeCloseTo(0.5);
    expect(tiers.tierFadeProgress(state, 2200)).toBe(1);
  });

  it('continues a fade reversed half-way from the mirrored point', () => {
    tiers.highTierAt(state, 0.2, 0); // leaves the high tier: the fade starts at 0
    expect(tiers.tierFadeProgress(state, 60)).toBeCloseTo(0.3);
    tiers.highTierAt(state, 1, 60); // back up at 30 %
    expect(tiers.tierFadeProgress(state, 60)).toBeCloseTo(0.7);
    expect(tiers.tierFadeProgress(state, 120)).toBe(1);
    tiers.highTierAt(state, 0.2, 1000); // a switch with no fade running starts afresh
    expect(tiers.tierFadeProgress(state, 1000)).toBe(0);
  });
});

describe('live cards', () => {
  const board = { effectiveW: 1280, sizeH: 800, editingId: null };

  it('makes no card but the edited one live while low or while the high tier fades in', () => {
    const cards = grid(4, 2);
    placeAll(cards);
    const visibleIds = ids(cards);
    const low = tiers.computeFoveaIds(state, { visibleIds, cam: cam(0.3), ...board, editingId: 'c0002', now: 0 });
    expect(low).toMatchObject({ closeIds: ['c0002'], farCount: 3, domTier: false, pending: false });
    const fading = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, now: 100 });
    expect(fading).toMatchObject({ closeIds: [], pending: true, fresh: 0, domTier: false });
    const first = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, now: 300 });
    // The starting budget of 2 admits the two nearest of the centre (640, 400) first.
    expect(first).toMatchObject({ fresh: 2, pending: true, domTier: true });
    expect(first.closeIds).toEqual(['c0001', 'c0003']);
  });

  it('mounts at most the budget of new cards per frame, nearest first, and keeps list identity when unchanged', () => {
    const cards = grid(10, 5);
    placeAll(cards);
    const visibleIds = ids(cards);
    tiers.highTierAt(state, 1, -1000);
    const seen: number[] = [];
    let previous: readonly string[] = [];
    for (let frame = 0; frame < 10; frame++) {
      const r = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, now: frame * 16 });
      expect(r.fresh).toBeLessThanOrEqual(state.mountBudget);
      seen.push(r.closeIds.length);
      if (!r.pending) {
        const again = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, now: frame * 16 + 1 });
        expect(again.closeIds).toBe(r.closeIds);
        previous = r.closeIds;
        break;
      }
    }
    expect(seen).toEqual([2, 4, 6, 8, 10]);
    expect(previous).toHaveLength(10);
  });

  it('keeps a live card between the enter and exit radii but does not admit a new one there', () => {
    const near = makePlacement('near', 400, 240, 480, 320);
    placeAll([near]);
    tiers.highTierAt(state, 1, -1000);
    const centred = tiers.computeFoveaIds(state, { visibleIds: ['near'], cam: cam(1), ...board, now: 0 });
    expect(centred.closeIds).toEqual(['near']);
    // Half diagonal 754.7: enter 954.7, exit 1354.7. Move the card's centre 1100 px from the board's centre.
    const moved = tiers.computeFoveaIds(state, { visibleIds: ['near'], cam: cam(1, 1100, 0), ...board, now: 16 });
    expect(moved.closeIds).toEqual(['near']);
    tiers.computeFoveaIds(state, { visibleIds: ['near'], cam: cam(1, 2000, 0), ...board, now: 32 });
    const back = tiers.computeFoveaIds(state, { visibleIds: ['near'], cam: cam(1, 1100, 0), ...board, now: 48 });
    expect(back.closeIds).toEqual([]);
  });

  it('never makes a card narrower than 60 screen px live, but always the visible edited card', () => {
    placeAll([makePlacement('thin', 600, 380, 200, 50), makePlacement('wide', 600, 380, 480, 320)]);
    settings.setState({ fullCardZoom: 0.2 });
    tiers.highTierAt(state, 0.25, -1000);
    const r = tiers.computeFoveaIds(state, { visibleIds: ['thin', 'wide'], cam: cam(0.25), ...board, now: 0 });
    expect(r.closeIds).toEqual(['wide']);
    const edited = tiers.computeFoveaIds(state, {
      visibleIds: ['thin', 'wide'],
      cam: cam(0.25),
      ...board,
      editingId: 'thin',
      now: 16,
    });
    expect(edited.closeIds).toEqual(['thin', 'wide']);
  });

  it('caps live cards at 300 nearest, plus the edited card', () => {
    const cards = grid(350, 25).map((p, i) => ({
      ...p,
      x: 600 + (i % 25) * 2,
      y: 380 + Math.floor(i / 25) * 2,
      width: 80,
      height: 40,
    }));
    placeAll(cards);
    const visibleIds = ids(cards);
    tiers.highTierAt(state, 1, -1000);
    const farthest = cards[349]!.cardId;
    let r = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, editingId: farthest, now: 0 });
    for (let frame = 1; r.pending && frame < 400; frame++) {
      r = tiers.computeFoveaIds(state, { visibleIds, cam: cam(1), ...board, editingId: farthest, now: frame * 16 });
    }
    expect(r.closeIds).toHaveLength(301);
    expect(r.closeIds).toContain(farthest);
    expect(r.farCount).toBe(49);
  });
});

describe('mount budget', () => {
  it('grows after a cheap frame that used it all and shrinks after an expensive one, within 1..6', () => {
    const budgets: number[] = [];
    for (let i = 0; i < 6; i++) {
      tiers.reportMountFrame(state, 2, state.mountBudget, 16.7);
      budgets.push(state.mountBudget);
    }
    tiers.reportMountFrame(state, 2, 1, 16.7); // cheap but not all of it used: stays
    budgets.push(state.mountBudget);
    for (let i = 0; i < 7; i++) {
      tiers.reportMountFrame(state, 15, 1, 16.7);
      budgets.push(state.mountBudget);
    }
    tiers.reportMountFrame(state, 10, 1, 16.7); // between half and 85 %: stays
    budgets.push(state.mountBudget);
    expect(budgets).toEqual([3, 4, 5, 6, 6, 6, 6, 5, 4, 3, 2, 1, 1, 1, 1]);
  });

  it('smooths the frame time over samples of 4 to 20 ms only', () => {
    expect(tiers.nextFrameTime(16.7, 8)).toBeCloseTo(14.96);
    expect(tiers.nextFrameTime(16.7, 100)).toBe(16.7);
    expect(tiers.nextFrameTime(16.7, 2)).toBe(16.7);
  });

  it('averages the paint time from its first sample', () => {
    expect(state.drawMs).toBe(0);
    tiers.noteCanvasDrawMs(state, 10);
    tiers.noteCanvasDrawMs(state, 5);
    expect(state.drawMs).toBeCloseTo(9);
  });
});
