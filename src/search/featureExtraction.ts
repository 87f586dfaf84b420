// The sentence-embedding pipeline of the model, through the inference library.
import { env, pipeline } from '@huggingface/transformers';
import type { Extractor, ProgressReport } from './embedder';
import { MODEL_ID } from './messages';
import { modelLoadError } from './modelLoadError';

export interface PipelineSetup {
  /** Where the model hub is, e.g. "https://huggingface.co/". */
  remoteHost?: string;
  /** The runtime's own WebAssembly, from the page's assets instead of a public CDN. */
  wasmPaths?: { mjs: string; wasm: string };
  /** Threads of the runtime; 1 unless the worker has shared WebAssembly memory. */
  threads?: number;
}

export async function loadFeatureExtractor(
  onProgress: (report: ProgressReport) => void,
  setup: PipelineSetup = {},
): Promise<Extractor> {
  env.allowLocalModels = false;
  env.allowRemoteModels = true;
  if (setup.remoteHost) env.remoteHost = setup.remoteHost;
  const wasm = env.backends.onnx.wasm;
  if (setup.wasmPaths && wasm) wasm.wasmPaths = setup.wasmPaths;
  if (setup.threads && wasm) wasm.numThreads = setup.threads;
  // The runtime is one of the page's own files already; a second copy in Cache Storage gains nothing.
  env.useWasmCache = false;
  let extractor;
  try {
    // Pinned to the 8-bit weights, the library's own choice for the web view's CPU back end.
    extractor = await pipeline('feature-extraction', MODEL_ID, {
      dtype: 'q8',
      progress_callback: (report: ProgressReport) => onProgress(report),
    });
  } catch (error) {
    throw modelLoadError(error, new URL(env.remoteHost).host);
  }
  return async (text) => {
    const output = await extractor(text, { pooling: 'mean', normalize: true });
    return output.data as Float32Array;
  };
}
