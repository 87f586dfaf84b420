// What the page and the embedding worker say to each other.

export const MODEL_ID = 'Xenova/multilingual-e5-small';
/** The width of the model's vectors; stored rows of another length are skipped. */
export const EMBEDDING_DIMS = 384;

export type ToWorker = { kind: 'init' } | { kind: 'embed'; reqId: number; text: string };

export type FromWorker =
  | { kind: 'model-progress'; pct: number }
  | { kind: 'model-ready' }
  | { kind: 'model-error'; message: string }
  | { kind: 'result'; reqId: number; vec: Float32Array }
  | { kind: 'embed-error'; reqId: number; message: string };

/** A vector that can be scored: not empty, every value finite, and not all zeros. */
export function isUsableVector(vec: Float32Array): boolean {
  let sumOfSquares = 0;
  for (const value of vec) sumOfSquares += value * value;
  return vec.length > 0 && Number.isFinite(sumOfSquares) && sumOfSquares > 0;
}
