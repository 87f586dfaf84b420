// The embedding worker's logic, apart from the worker global so it also runs under Node in tests: one
// shared model load, progress over all model files seen so far, one normalised vector per text.
import { isUsableVector, type FromWorker, type ToWorker } from './messages';

/** A progress report of the pipeline; only reports that name a file and carry a size count. */
export interface ProgressReport {
  readonly status?: string;
  readonly file?: string;
  readonly loaded?: number;
  readonly total?: number;
}

/** Text in, mean-pooled and normalised vector out. */
export type Extractor = (text: string) => Promise<Float32Array>;

export interface EmbedderDeps {
  loadExtractor(onProgress: (report: ProgressReport) => void): Promise<Extractor>;
  post(message: FromWorker, transfer?: Transferable[]): void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The message handler of one worker. */
export function createEmbedder({ loadExtractor, post }: EmbedderDeps): (message: ToWorker) => void {
  let load: Promise<Extractor> | null = null;

  function ensureExtractor(): Promise<Extractor> {
    if (load) return load;
    const files = new Map<string, { loaded: number; total: number }>();
    const onProgress = (report: ProgressReport) => {
      if (!report.file || !(typeof report.total === 'number' && report.total > 0)) return;
      files.set(report.file, { loaded: report.loaded ?? 0, total: report.total });
      let loaded = 0;
      let total = 0;
      for (const file of files.values()) {
        loaded += file.loaded;
        total += file.total;
      }
      if (total > 0) post({ kind: 'model-progress', pct: Math.min(99, Math.round((loaded / total) * 100)) });
    };
    const started = loadExtractor(onProgress).then(
      (extractor) => {
        post({ kind: 'model-ready' });
        return extractor;
      },
      (error: unknown) => {
        // Forgotten, so the next message starts a new load.
        load = null;
        post({ kind: 'model-error', message: errorText(error) });
        throw error;
      },
    );
    started.catch(() => {});
    load = started;
    return started;
  }

  async function embed(reqId: number, text: string): Promise<void> {
    try {
      const extractor = await ensureExtractor();
      const vec = Float32Array.from(await extractor(text));
      // Text of unknown words alone pools to a zero vector, which normalises to NaN.
      if (!isUsableVector(vec)) throw new Error('沒有可用的向量');
      post({ kind: 'result', reqId, vec }, [vec.buffer]);
    } catch (error) {
      post({ kind: 'embed-error', reqId, message: errorText(error) });
    }
  }

  return (message) => {
    if (message.kind === 'init') void ensureExtractor().catch(() => {});
    else if (message.kind === 'embed') void embed(message.reqId, message.text);
  };
}
