// What the desktop end-to-end tests drive of the AI engine in the real program: the settings, and
// requests whose outcome comes back as plain JSON.
import { useAiSettings, type AiSettings } from '../aiSettings';
import { askAi } from '../askAi';
import { testClaudeConnection, testCodexConnection } from '../cliBridge';
import { askOpenAi, fetchModelList, pickFetch, testOpenAiConnection } from '../openaiBridge';

export interface AiOutcome {
  answer?: string | string[];
  pieces: string[];
  error?: string;
  errorName?: string;
}

type Call = 'askAi' | 'askOpenAi' | 'models' | 'testOpenAi' | 'testClaude' | 'testCodex';

function request(call: Call, prompt: string, onChunk: (piece: string) => void, signal: AbortSignal) {
  switch (call) {
    case 'askAi':
      return askAi(prompt, onChunk, { signal });
    case 'askOpenAi':
      return askOpenAi(prompt, onChunk, signal);
    case 'models':
      return fetchModelList();
    case 'testOpenAi':
      return testOpenAiConnection();
    case 'testClaude':
      return testClaudeConnection();
    case 'testCodex':
      return testCodexConnection();
  }
}

const running = new Map<string, { stop(): void; outcome: AiOutcome | null; pieces: string[] }>();

export const aiTestSurface = {
  update: (patch: Partial<AiSettings>) => useAiSettings.getState().update(patch),
  keyWritesSettled: () => useAiSettings.keyWritesSettled(),
  keyState: () => ({ key: useAiSettings.getState().openaiApiKey, error: useAiSettings.getState().keyStoreError }),
  /** Starts a request under a name; `outcome` reads it once it has settled. */
  start(name: string, call: Call, prompt = '') {
    const controller = new AbortController();
    const entry = { stop: () => controller.abort(), outcome: null as AiOutcome | null, pieces: [] as string[] };
    running.set(name, entry);
    request(call, prompt, (piece) => entry.pieces.push(piece), controller.signal).then(
      (answer) => (entry.outcome = { answer, pieces: [] }),
      (error: Error) => (entry.outcome = { error: error.message, errorName: error.name, pieces: [] }),
    );
  },
  stop: (name: string) => running.get(name)?.stop(),
  /** The pieces a request has streamed so far, settled or not. */
  pieces: (name: string) => [...(running.get(name)?.pieces ?? [])],
  /** Milliseconds from sending a chat request to its answer's first bytes, through the page's own HTTP path. */
  async firstByteMs(url: string, model: string): Promise<number> {
    const start = performance.now();
    const response = await pickFetch()(url, {
      method: 'POST',
      headers: { Authorization: 'Bearer sk-bench', 'Content-Type': 'application/json' },
      body: JSON.stringify({ model, stream: true, messages: [{ role: 'user', content: 'x' }] }),
    });
    const reader = response.body!.getReader();
    await reader.read();
    const ms = performance.now() - start;
    await reader.cancel();
    return ms;
  },
  /**
   * The outcome once settled, else null; the pieces keep growing after a stop as late output
   * arrives. Answers of megabytes come back as their length alone: the test channel is no pipe.
   */
  outcome: (name: string) => {
    const entry = running.get(name);
    if (!entry?.outcome) return null;
    const size = entry.pieces.reduce((sum, piece) => sum + piece.length, 0);
    return size > 65_536
      ? {
          ...entry.outcome,
          ...(entry.outcome.error === undefined ? { answer: `(${size} characters)` } : {}),
          pieces: [`(${entry.pieces.length} pieces)`],
        }
      : { ...entry.outcome, pieces: [...entry.pieces] };
  },
};
