// The page's side of the embedding worker: started on the first request, torn down when its model fails.
import { isTestBuildOfHost } from '../platform';
import embedWorkerUrl from './embedWorker.ts?worker&url';
import type { FromWorker, ToWorker } from './messages';
import { useSemanticStatus } from './semanticStatus';

/** The part of a Worker this client uses, so tests can script one. */
export interface EmbedWorker {
  postMessage(message: ToWorker): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

interface Waiter<T> {
  resolve(value: T): void;
  reject(error: Error): void;
}

interface Deferred<T> extends Waiter<T> {
  promise: Promise<T>;
}

function deferred<T>(): Deferred<T> {
  let waiter!: Waiter<T>;
  const promise = new Promise<T>((resolve, reject) => (waiter = { resolve, reject }));
  return { promise, ...waiter };
}

/** Under the desktop host's test build, a model hub on this machine to download from instead. */
export const TEST_MODEL_HUB_KEY = 'tavik.test.modelHub';

/** Under the desktop host's test build, the runtime's thread count instead of the worker's own choice. */
export const TEST_EMBED_THREADS_KEY = 'tavik.test.embedThreads';

function workerAddress(): string {
  if (!isTestBuildOfHost()) return embedWorkerUrl;
  const params = new URLSearchParams();
  const hub = localStorage.getItem(TEST_MODEL_HUB_KEY);
  const threads = localStorage.getItem(TEST_EMBED_THREADS_KEY);
  if (hub) params.set('hub', hub);
  if (threads) params.set('threads', threads);
  return params.size > 0 ? `${embedWorkerUrl}?${params}` : embedWorkerUrl;
}

const startWorker = (): EmbedWorker =>
  new Worker(workerAddress(), { type: 'module', name: 'embedding' }) as EmbedWorker;

let createWorker: () => EmbedWorker = startWorker;
let worker: EmbedWorker | null = null;
let generation = 0;
let modelReady: Deferred<void> | null = null;
const pending = new Map<number, Waiter<Float32Array>>();
let nextReqId = 1;

/** Tests drive the client with a scripted worker. */
export function setEmbedWorkerFactory(factory: (() => EmbedWorker) | null): void {
  createWorker = factory ?? startWorker;
}

/** Changes whenever a new worker starts, so a failure can be tied to the worker that gave it. */
export function workerGeneration(): number {
  return generation;
}

function teardownWorker(message: string): void {
  const status = useSemanticStatus.getState();
  status.setModelLoading(false);
  status.setModelDownloadPct(null);
  status.setModelError(message);
  const waiting = [...pending.values()];
  pending.clear();
  modelReady?.reject(new Error(message));
  modelReady = null;
  worker?.terminate();
  worker = null;
  for (const waiter of waiting) waiter.reject(new Error(message));
}

function handle(message: FromWorker): void {
  const status = useSemanticStatus.getState();
  switch (message.kind) {
    case 'model-progress':
      status.setModelDownloadPct(message.pct);
      break;
    case 'model-ready':
      status.setModelLoading(false);
      status.setModelDownloadPct(null);
      status.setModelReady(true);
      modelReady?.resolve();
      break;
    case 'model-error':
      teardownWorker(message.message);
      break;
    case 'result':
    case 'embed-error': {
      const waiter = pending.get(message.reqId);
      if (!waiter) return;
      pending.delete(message.reqId);
      if (message.kind === 'result') waiter.resolve(message.vec);
      else waiter.reject(new Error(message.message));
      break;
    }
  }
}

function ensureWorker(): EmbedWorker {
  if (worker) return worker;
  const status = useSemanticStatus.getState();
  status.setModelLoading(true);
  status.setModelError(null);
  modelReady = deferred<void>();
  // A load failure nobody waits for is reported through the status, not as an unhandled rejection.
  modelReady.promise.catch(() => {});
  generation++;
  const started = createWorker();
  started.onmessage = (event) => {
    if (worker === started) handle(event.data);
  };
  started.onerror = (event) => {
    event.preventDefault?.();
    if (worker === started) teardownWorker(event.message || 'embedding worker 掛掉');
  };
  worker = started;
  return started;
}

/** Starts or reuses the worker, asks it to load its model and waits until it has. */
export function ensureModelReady(): Promise<void> {
  const current = ensureWorker();
  const ready = modelReady!.promise;
  current.postMessage({ kind: 'init' });
  return ready;
}

/** One text (its prefix included) to one vector; the worker loads its model on the first request. */
export function embedText(text: string): Promise<Float32Array> {
  const current = ensureWorker();
  const reqId = nextReqId++;
  const answer = new Promise<Float32Array>((resolve, reject) => pending.set(reqId, { resolve, reject }));
  current.postMessage({ kind: 'embed', reqId, text });
  return answer;
}
