import { create } from 'zustand';

export interface SemanticStatus {
  /** A worker has been started and its model is not ready yet. */
  modelLoading: boolean;
  /** The model has been ready at least once since the page loaded; never cleared. */
  modelReady: boolean;
  /** Why the last torn-down worker failed; cleared when a new one starts. */
  modelError: string | null;
  modelDownloadPct: number | null;
  /** Stale cards as the queue last counted them; 0 once it ran dry. */
  queueRemaining: number;
  /** Rows in the row cache. */
  embeddedCount: number;
  setModelLoading(value: boolean): void;
  setModelReady(value: boolean): void;
  setModelError(value: string | null): void;
  setModelDownloadPct(value: number | null): void;
  setQueueRemaining(value: number): void;
  setEmbeddedCount(value: number): void;
}

export const useSemanticStatus = create<SemanticStatus>()((set) => ({
  modelLoading: false,
  modelReady: false,
  modelError: null,
  modelDownloadPct: null,
  queueRemaining: 0,
  embeddedCount: 0,
  setModelLoading: (modelLoading) => set({ modelLoading }),
  setModelReady: (modelReady) => set({ modelReady }),
  setModelError: (modelError) => set({ modelError }),
  setModelDownloadPct: (modelDownloadPct) => set({ modelDownloadPct }),
  setQueueRemaining: (queueRemaining) => set({ queueRemaining }),
  setEmbeddedCount: (embeddedCount) => set({ embeddedCount }),
}));
