// The running question of each conversation with its stop handle: a question in one scope never
// stops or frees another scope's answer.
import { create } from 'zustand';

interface AskRunsState {
  runs: ReadonlyMap<string, AbortController>;
  begin(convId: string): AbortController;
  end(convId: string, controller: AbortController): void;
}

export const useAskRuns = create<AskRunsState>()((set, get) => ({
  runs: new Map(),
  begin(convId) {
    const controller = new AbortController();
    const runs = new Map(get().runs);
    runs.set(convId, controller);
    set({ runs });
    return controller;
  },
  end(convId, controller) {
    if (get().runs.get(convId) !== controller) return;
    const runs = new Map(get().runs);
    runs.delete(convId);
    set({ runs });
  },
}));
