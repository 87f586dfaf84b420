import type { WriteFailure } from '../session';
import type { Card, Link, Placement, Section } from '../store';
import type { StorageAdapter } from './storageAdapter';
import type { Toast } from './toast';
import type { WriteBarrier } from './writeBarrier';
import { messageOf } from './values';
import { dueTimer } from '../lib';

export const SAVE_DEBOUNCE_MS = 1_000;
export const RETRY_DELAY_MS = 5_000;

export interface BoxSnapshot {
  cards: ReadonlyMap<string, Card>;
  placements: ReadonlyMap<string, Placement>;
  links: ReadonlyMap<string, Link>;
  sections: ReadonlyMap<string, Section>;
}

export interface AutosaveDeps {
  snapshot: () => BoxSnapshot;
  /** Calls the listener on every change the three stores publish; answers the unsubscribe. */
  subscribe: (listener: () => void) => () => void;
  getAdapter: () => Promise<StorageAdapter>;
  toast: Toast;
  /** Shows a message until the returned function takes it away. */
  stickyToast: (message: string) => () => void;
  /** Told when saving starts failing, of every change while it fails, and (null) when a save succeeds. */
  onWriteFailure: (failure: WriteFailure | null) => void;
  barrier: WriteBarrier;
}

interface Diff<T> {
  rows: T[];
  deletedIds: string[];
}

/** Stores replace changed records, so identity tells what changed without comparing contents. */
function diff<T>(saved: ReadonlyMap<string, T>, current: ReadonlyMap<string, T>): Diff<T> {
  const rows: T[] = [];
  for (const [key, value] of current) if (saved.get(key) !== value) rows.push(value);
  const deletedIds: string[] = [];
  for (const key of saved.keys()) if (!current.has(key)) deletedIds.push(key);
  return { rows, deletedIds };
}

const isEmpty = (d: Diff<unknown>) => d.rows.length === 0 && d.deletedIds.length === 0;

export type Autosave = ReturnType<typeof createAutosave>;

export function createAutosave(deps: AutosaveDeps) {
  let lastSaved: BoxSnapshot | null = null;
  let unsubscribe: (() => void) | null = null;
  const timer = dueTimer(() => void requestFlush());
  /** The reason of the failing saves and the removal of their message; null while saves succeed. */
  let failing: { reason: string; dismiss: () => void } | null = null;
  /** Flushes run one after another; `waiting` is the next one, not yet started, that callers join. */
  let chain: Promise<unknown> = Promise.resolve();
  let waiting: Promise<boolean> | null = null;

  async function flushOnce(): Promise<boolean> {
    if (deps.barrier.isSet()) return true;
    const current = deps.snapshot();
    const saved = lastSaved ?? current;
    const cards = diff(saved.cards, current.cards);
    const placements = diff(saved.placements, current.placements);
    const links = diff(saved.links, current.links);
    const sections = diff(saved.sections, current.sections);
    if ([cards, placements, links, sections].every(isEmpty)) return true;
    try {
      const adapter = await deps.getAdapter();
      await adapter.saveCards(cards.rows, cards.deletedIds);
      await adapter.savePlacements(placements.rows, placements.deletedIds);
      await adapter.saveLinks(links.rows, links.deletedIds);
      await adapter.saveSections(sections.rows, sections.deletedIds);
    } catch (error) {
      console.error('[autosave] flush 失敗', error);
      const reason = messageOf(error);
      if (failing?.reason !== reason) {
        failing?.dismiss();
        failing = {
          reason,
          dismiss: deps.stickyToast(
            `修改還沒存進磁碟(${reason}),畫面上的內容都還在;每 ${RETRY_DELAY_MS / 1000} 秒會自動再存一次,存好之前這則訊息不會消失。`,
          ),
        };
      }
      reportUnsaved();
      if (!timer.pending && unsubscribe !== null) timer.after(RETRY_DELAY_MS);
      return false;
    }
    lastSaved = current;
    if (failing) {
      failing.dismiss();
      failing = null;
      deps.onWriteFailure(null);
      deps.toast('儲存已恢復,資料已寫入磁碟', 'success');
    }
    return true;
  }

  /** While saves fail, which cards differ from what last reached the disk. */
  function reportUnsaved(): void {
    if (!failing || !lastSaved) return;
    const cards = diff(lastSaved.cards, deps.snapshot().cards);
    const unsavedCardIds = new Set([...cards.rows.map((card) => card.id), ...cards.deletedIds]);
    deps.onWriteFailure({ reason: failing.reason, unsavedCardIds });
  }

  /**
   * Never two flushes at once: one asked for while another runs waits for it, then takes its own
   * snapshot, so every change made before the call is in it.
   */
  function requestFlush(): Promise<boolean> {
    if (waiting) return waiting;
    const next = chain.then(() => {
      waiting = null;
      return flushOnce();
    });
    waiting = next;
    chain = next;
    return next;
  }

  return {
    start(): void {
      if (unsubscribe) return;
      lastSaved = deps.snapshot();
      unsubscribe = deps.subscribe(() => {
        timer.after(SAVE_DEBOUNCE_MS);
        reportUnsaved();
      });
    },
    stop(): void {
      unsubscribe?.();
      unsubscribe = null;
      timer.cancel();
    },
    /** Saves now; true when everything reached the disk. Failures are handled here, never raised. */
    flushNow(): Promise<boolean> {
      timer.cancel();
      return requestFlush();
    },
  };
}
