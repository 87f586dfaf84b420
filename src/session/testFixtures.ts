// A reset of the session's stores and a publication counter for the unit tests.
import { useEditingStore } from './editingStore';
import { useLinkSelection } from './linkSelection';
import { useNewCardFlash } from './newCardFlash';
import { useSelectionStore } from './selectionStore';
import { useCardZOrderStore } from './zOrderStore';

export function resetSessionStores(): void {
  useSelectionStore.getState().clear();
  useEditingStore.getState().setEditing(null);
  useCardZOrderStore.getState().reset();
  useLinkSelection.getState().select(null);
  for (const id of useNewCardFlash.getState().ids) useNewCardFlash.getState().done(id);
}

/** Counts the publications of a store while `run` executes. */
export function countPublications(store: { subscribe(listener: () => void): () => void }, run: () => void): number {
  let count = 0;
  const stop = store.subscribe(() => count++);
  try {
    run();
  } finally {
    stop();
  }
  return count;
}
