import { create } from 'zustand';
import { useCardStore } from '../store';
import { applyHistoryAction } from './applyHistory';
import type { HistoryAction, MetadataChange } from './historyTypes';

export const STACK_LIMIT = 50;

export interface HistoryState {
  /** Oldest first; the last one is undone next. */
  readonly past: readonly HistoryAction[];
  /** The last one is redone next. */
  readonly future: readonly HistoryAction[];
  push(action: HistoryAction): void;
  undo(): void;
  redo(): void;
  clear(): void;
  /** Undoes that very action even when others were pushed after it; false when it is no longer in `past`. */
  undoSpecific(action: HistoryAction): boolean;
  canUndo(): boolean;
  canRedo(): boolean;
}

export const useHistoryStore = create<HistoryState>()((set, get) => ({
  past: [],
  future: [],

  push: (action) => set((s) => ({ past: [...s.past, action].slice(-STACK_LIMIT), future: [] })),

  undo: () => {
    const action = get().past.at(-1);
    if (!action) return;
    applyHistoryAction(action, 'undo');
    set((s) => ({ past: s.past.slice(0, -1), future: [...s.future, action] }));
  },

  redo: () => {
    const action = get().future.at(-1);
    if (!action) return;
    applyHistoryAction(action, 'redo');
    set((s) => ({ past: [...s.past, action], future: s.future.slice(0, -1) }));
  },

  clear: () => set((s) => (s.past.length === 0 && s.future.length === 0 ? s : { past: [], future: [] })),

  undoSpecific: (action) => {
    const index = get().past.lastIndexOf(action);
    if (index === -1) return false;
    if (index === get().past.length - 1) {
      get().undo();
      return true;
    }
    // Out of order: it leaves `past` without entering `future`, which holds only in-order undos.
    applyHistoryAction(action, 'undo');
    set((s) => ({ past: s.past.filter((_, i) => i !== index) }));
    return true;
  },

  canUndo: () => get().past.length > 0,
  canRedo: () => get().future.length > 0,
}));

/** Records a change the caller makes itself, just before or after; recording applies nothing. */
export function pushHistory(action: HistoryAction): void {
  useHistoryStore.getState().push(action);
}

/** Changes several cards' metadata as one undoable step. */
export function applyMetadataBatch(entries: readonly MetadataChange[]): void {
  if (entries.length === 0) return;
  useCardStore.getState().setMetadataMany(entries.map((e) => ({ id: e.id, partial: e.after })));
  pushHistory({ kind: 'setMetadataBatch', entries });
}
