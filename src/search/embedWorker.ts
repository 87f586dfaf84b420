// The embedding worker's thread. The runtime's WebAssembly comes from the page's own assets; the
// model's files come from the model hub once and from the web view's Cache Storage after that.
import ortMjsUrl from 'onnxruntime-web/ort-wasm-simd-threaded.mjs?url';
import ortWasmUrl from 'onnxruntime-web/ort-wasm-simd-threaded.wasm?url';
import { createEmbedder } from './embedder';
import type { ToWorker } from './messages';

const scope = self as unknown as DedicatedWorkerGlobalScope;
const absolute = (url: string) => new URL(url, scope.location.href).href;
// Only the test build of the desktop host names a hub, and only one on this machine counts; the
// worker's own content policy still decides which of those it may reach.
const testHub = new URL(scope.location.href).searchParams.get('hub');
const remoteHost = /^http:\/\/(127\.0\.0\.1|localhost):\d+\//.test(testHub ?? '') ? (testHub ?? undefined) : undefined;

// Threads need shared WebAssembly memory; the runtime starts one worker per thread past the first.
const testThreads = Number(new URL(scope.location.href).searchParams.get('threads'));
const threads =
  typeof SharedArrayBuffer !== 'function'
    ? 1
    : testThreads > 0
      ? testThreads
      : Math.max(1, Math.min(4, Math.ceil(navigator.hardwareConcurrency / 2)));

const handle = createEmbedder({
  // The inference library is loaded only once a message asks for the model.
  loadExtractor: async (onProgress) =>
    (await import('./featureExtraction')).loadFeatureExtractor(onProgress, {
      wasmPaths: { mjs: absolute(ortMjsUrl), wasm: absolute(ortWasmUrl) },
      remoteHost,
      threads,
    }),
  post: (message, transfer = []) => scope.postMessage(message, transfer),
});

scope.onmessage = (event: MessageEvent<ToWorker>) => handle(event.data);
