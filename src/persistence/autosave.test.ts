import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WriteFailure } from '../session';
import type { Card, Placement } from '../store';
import { createAutosave, type BoxSnapshot } from './autosave';
import { buildCardFile } from './cardFile';
import { INDEX_LOCKED_MESSAGE } from './indexFiles';
import type { StorageAdapter } from './storageAdapter';
import { DATA, fileStoreFixture, testCard } from './testing/fileStoreFixture';
import { MemoryFileSystem } from './testing/memoryFileSystem';
import { itemAt } from '../lib';

function placement(cardId: string, x = 0): Placement {
  return { cardId, x, y: 0, width: 480, height: 320 };
}

/** Three stores reduced to one snapshot that actions replace, as the real stores do. */
function fakeStores(cards: Card[], placements: Placement[]) {
  let state: BoxSnapshot = {
    cards: new Map(cards.map((c) => [c.id, c])),
    placements: new Map(placements.map((p) => [p.cardId, p])),
    links: new Map(),
    sections: new Map(),
  };
  const listeners = new Set<() => void>();
  return {
    snapshot: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    putCard(card: Card) {
      state = { ...state, cards: new Map(state.cards).set(card.id, card) };
      listeners.forEach((l) => l());
    },
    putPlacement(p: Placement) {
      state = { ...state, placements: new Map(state.placements).set(p.cardId, p) };
      listeners.forEach((l) => l());
    },
    removeCard(id: string) {
      const nextCards = new Map(state.cards);
      const nextPlacements = new Map(state.placements);
      nextCards.delete(id);
      nextPlacements.delete(id);
      state = { ...state, cards: nextCards, placements: nextPlacements };
      listeners.forEach((l) => l());
    },
  };
}

async function setup(fs = new MemoryFileSystem(), adapterOverride?: (adapter: StorageAdapter) => StorageAdapter) {
  for (const id of ['a', 'b']) fs.put(`${DATA}/cards/${id}.md`, buildCardFile(testCard(id)));
  const fixture = fileStoreFixture({ fs });
  const load = fixture.adapter.loadAll();
  await vi.runAllTimersAsync();
  const loaded = await load;
  const seeded = fixture.adapter.savePlacements([placement('a'), placement('b')], []).catch(() => {});
  await vi.runAllTimersAsync();
  await seeded;
  const stores = fakeStores(loaded.cards, [placement('a'), placement('b')]);
  const adapter = adapterOverride ? adapterOverride(fixture.adapter) : fixture.adapter;
  const dismiss = vi.fn();
  const stickyToast = vi.fn((_message: string) => dismiss);
  const onWriteFailure = vi.fn<(failure: WriteFailure | null) => void>();
  const autosave = createAutosave({
    snapshot: stores.snapshot,
    subscribe: stores.subscribe,
    getAdapter: async () => adapter,
    toast: fixture.toast,
    stickyToast,
    onWriteFailure,
    barrier: fixture.barrier,
  });
  fixture.toast.mockClear();
  fs.writes.length = 0;
  autosave.start();
  return { ...fixture, stores, autosave, stickyToast, dismiss, onWriteFailure };
}

const changedFiles = (fs: MemoryFileSystem) =>
  fs.writes.filter((w) => w.op === 'rename' || w.op === 'remove').map((w) => w.path.slice(DATA.length + 1));

beforeEach(() => {
  vi.useFakeTimers({ now: 1_700_000_000_000 });
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('autosave', () => {
  it('saves a burst of changes once, a second after the last, card files before the index', async () => {
    const { fs, stores } = await setup();
    stores.putCard(testCard('a', 'edited'));
    await vi.advanceTimersByTimeAsync(600);
    stores.putPlacement(placement('b', 40));
    await vi.advanceTimersByTimeAsync(999);
    expect(changedFiles(fs)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    expect(changedFiles(fs)).toEqual(['cards/a.md', 'index.json']);
    expect(fs.read(`${DATA}/cards/a.md`)).toContain('edited');
  });

  it('writes only the index for a moved card', async () => {
    const { fs, stores } = await setup();
    stores.putPlacement(placement('a', 99));
    await vi.runAllTimersAsync();
    expect(changedFiles(fs)).toEqual(['index.json']);
    expect(JSON.parse(fs.read(`${DATA}/index.json`)!).placements[0].x).toBe(99);
  });

  it('keeps a deleted card as a version, removes its file and its placement row', async () => {
    const { fs, stores } = await setup();
    stores.removeCard('a');
    await vi.runAllTimersAsync();
    expect(changedFiles(fs)).toEqual(['cards/a.md', 'index.json']);
    expect(fs.read(`${DATA}/cards/a.md`)).toBeUndefined();
    expect(fs.list(`${DATA}/.versions/a`)).toHaveLength(1);
    expect(JSON.parse(fs.read(`${DATA}/index.json`)!).placements.map((p: Placement) => p.cardId)).toEqual(['b']);
  });

  it('keeps one error message and every unsaved card marked while writes fail, until a write succeeds', async () => {
    const fs = new MemoryFileSystem();
    const { toast, stickyToast, dismiss, onWriteFailure, stores } = await setup(fs);
    fs.failOn('writeTextFile', `${DATA}/cards/a.md.tmp`, { times: 3, message: 'disk full' });
    const unsaved = () => [...(onWriteFailure.mock.lastCall?.[0]?.unsavedCardIds ?? [])].sort();
    stores.putCard(testCard('a', 'one'));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(onWriteFailure).toHaveBeenLastCalledWith({ reason: 'disk full', unsavedCardIds: new Set(['a']) });
    // A card changed while writes fail is marked at once, before the next attempt.
    stores.putCard(testCard('b', 'two'));
    expect(unsaved()).toEqual(['a', 'b']);
    await vi.advanceTimersByTimeAsync(5_000);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(stickyToast.mock.calls).toEqual([
      ['修改還沒存進磁碟(disk full),畫面上的內容都還在;每 5 秒會自動再存一次,存好之前這則訊息不會消失。'],
    ]);
    expect(dismiss).not.toHaveBeenCalled();
    expect(toast).not.toHaveBeenCalled();
    expect(unsaved()).toEqual(['a', 'b']);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(dismiss).toHaveBeenCalledOnce();
    expect(onWriteFailure).toHaveBeenLastCalledWith(null);
    expect(toast).toHaveBeenLastCalledWith('儲存已恢復,資料已寫入磁碟', 'success');
    expect(fs.read(`${DATA}/cards/a.md`)).toContain('one');
  });

  it('saves a second after a change made while a retry is pending, and once after a change every frame stops', async () => {
    const fs = new MemoryFileSystem();
    const { stores } = await setup(fs);
    fs.failOn('writeTextFile', `${DATA}/cards/a.md.tmp`, { times: 1, message: 'disk full' });
    stores.putCard(testCard('a', 'one'));
    await vi.advanceTimersByTimeAsync(1_000);
    stores.putCard(testCard('a', 'two'));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(fs.read(`${DATA}/cards/a.md`)).toContain('two');
    for (let frame = 1; frame <= 120; frame++) {
      stores.putPlacement(placement('b', frame));
      await vi.advanceTimersByTimeAsync(16);
    }
    const savedX = () =>
      (JSON.parse(fs.read(`${DATA}/index.json`)!).placements as Placement[]).find((p) => p.cardId === 'b')?.x;
    await vi.advanceTimersByTimeAsync(999);
    expect(savedX()).not.toBe(120);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    expect(savedX()).toBe(120);
  });

  it('runs a flush asked for during another after it, with every change made before the call', async () => {
    let release!: () => void;
    let active = 0;
    let overlapped = false;
    const { fs, stores, autosave } = await setup(new MemoryFileSystem(), (inner) => ({
      ...inner,
      async saveCards(rows, deletedIds) {
        if (++active > 1) overlapped = true;
        if (rows.some((card) => card.md === 'slow')) await new Promise<void>((resolve) => (release = resolve));
        await inner.saveCards(rows, deletedIds);
        active -= 1;
      },
    }));
    stores.putCard(testCard('a', 'slow'));
    const first = autosave.flushNow();
    await vi.advanceTimersByTimeAsync(0);
    stores.putCard(testCard('b', 'later'));
    const second = autosave.flushNow();
    const third = autosave.flushNow();
    expect(third).toBe(second);
    release();
    await vi.runAllTimersAsync();
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(overlapped).toBe(false);
    expect(fs.read(`${DATA}/cards/b.md`)).toContain('later');
  });

  it('says why when the unreadable index may not be overwritten', async () => {
    const fs = new MemoryFileSystem();
    fs.put(`${DATA}/index.json`, '{broken');
    fs.failOn('rename', `${DATA}/index.json`);
    const { stickyToast, stores, autosave } = await setup(fs);
    stores.putPlacement(placement('a', 5));
    const flushed = autosave.flushNow();
    await vi.advanceTimersByTimeAsync(100);
    expect(await flushed).toBe(false);
    expect(itemAt(stickyToast.mock.calls, 0)[0]).toContain(INDEX_LOCKED_MESSAGE);
    expect(fs.read(`${DATA}/index.json`)).toBe('{broken');
  });

  it('writes nothing once the barrier is set, and stops following the stores when stopped', async () => {
    const { fs, stores, autosave, barrier } = await setup();
    autosave.stop();
    stores.putCard(testCard('a', 'after stop'));
    await vi.runAllTimersAsync();
    expect(changedFiles(fs)).toEqual([]);
    barrier.set();
    expect(await autosave.flushNow()).toBe(true);
    expect(changedFiles(fs)).toEqual([]);
  });
});
