import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildUsageLimitError } from './aiErrors';
import { useAiSettings } from './aiSettings';
import { askAi, INACTIVITY_MS, TIMED_OUT } from './askAi';
import type { OnChunk } from './cliBridge';

interface EngineCall {
  engine: string;
  prompt: string;
  onChunk: OnChunk;
  signal: AbortSignal;
  resolve(text: string): void;
  reject(error: Error): void;
}

const calls: EngineCall[] = [];

// Each engine call is driven by the test; like the real ones, it fails once its signal aborts.
function fakeEngine(engine: string) {
  return (prompt: string, onChunk: OnChunk, signal: AbortSignal) =>
    new Promise<string>((resolve, reject) => {
      calls.push({ engine, prompt, onChunk, signal, resolve, reject });
      signal.addEventListener('abort', () => reject(new Error(`${engine} aborted`)));
    });
}

vi.mock('./cliBridge', async (original) => ({
  ...(await original<typeof import('./cliBridge')>()),
  askClaude: fakeEngine('claude'),
  askCodex: fakeEngine('codex'),
}));
vi.mock('./openaiBridge', () => ({ askOpenAi: fakeEngine('openai') }));

const lastCall = () => calls.at(-1)!;

describe('askAi', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    calls.length = 0;
    useAiSettings.getState().update({ provider: 'claude-cli' });
  });
  afterEach(() => vi.useRealTimers());

  it('keeps a request alive while pieces come in under the limit', async () => {
    const seen: string[] = [];
    const answer = askAi('q', (piece) => seen.push(piece));
    for (let i = 0; i < 10; i += 1) {
      await vi.advanceTimersByTimeAsync(170_000);
      lastCall().onChunk(`p${i}`);
    }
    lastCall().resolve('whole');
    await expect(answer).resolves.toBe('whole');
    expect(seen).toHaveLength(10);
  });

  it.each([
    ['with a piece callback', () => {}],
    ['without one', undefined],
  ])('fails a silent engine after 180 s %s', async (_name, onChunk) => {
    const answer = askAi('q', onChunk);
    answer.catch(() => {});
    await vi.advanceTimersByTimeAsync(INACTIVITY_MS - 1);
    expect(lastCall().signal.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(answer).rejects.toThrow(TIMED_OUT);
    expect(TIMED_OUT).toBe('AI 超過 180 秒沒有任何回應,已中止(可能是額度用盡、CLI 卡在登入,或端點無回應)');
  });

  it('words a stop as "已取消" and keeps what streamed with the caller', async () => {
    const controller = new AbortController();
    const seen: string[] = [];
    const answer = askAi('q', (piece) => seen.push(piece), { signal: controller.signal });
    lastCall().onChunk('part');
    controller.abort();
    await expect(answer).rejects.toThrow(/^已取消$/);
    expect(seen).toEqual(['part']);
  });

  it('reports the time-out even when the caller stops afterwards', async () => {
    const controller = new AbortController();
    const answer = askAi('q', undefined, { signal: controller.signal });
    answer.catch(() => {});
    await vi.advanceTimersByTimeAsync(INACTIVITY_MS);
    controller.abort();
    await expect(answer).rejects.toThrow(TIMED_OUT);
  });

  it('passes engine failures through unchanged when nothing aborted', async () => {
    const answer = askAi('q');
    const limit = buildUsageLimitError();
    lastCall().reject(limit);
    await expect(answer).rejects.toBe(limit);
  });

  it('drops pieces that arrive after the request settled', async () => {
    const seen: string[] = [];
    const controller = new AbortController();
    const answer = askAi('q', (piece) => seen.push(piece), { signal: controller.signal });
    controller.abort();
    await expect(answer).rejects.toThrow('已取消');
    lastCall().onChunk('late');
    expect(seen).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('reads the provider once, when the request starts', async () => {
    useAiSettings.getState().update({ provider: 'codex-cli' });
    const answer = askAi('q');
    useAiSettings.getState().update({ provider: 'openai' });
    lastCall().onChunk('x');
    lastCall().resolve('x');
    await answer;
    expect(calls.map((call) => call.engine)).toEqual(['codex']);
    void askAi('q');
    expect(lastCall().engine).toBe('openai');
  });
});
