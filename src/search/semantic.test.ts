import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FromWorker, ToWorker } from './messages';
import type { EmbedWorker } from './workerClient';

type Modules = Awaited<ReturnType<typeof freshModules>>;

const workerDefaults = { autoReady: true, failing: (_text: string) => false };

/** A worker whose answers the test scripts: every "embed" waits in `requests` until answered. */
class ScriptedWorker implements EmbedWorker {
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly inits: number[] = [];
  readonly requests: { reqId: number; text: string }[] = [];
  terminated = false;
  autoReady = workerDefaults.autoReady;
  /** Answers each request at once with a vector made from its text, unless the test holds them. */
  autoAnswer = true;
  failing = workerDefaults.failing;

  postMessage(message: ToWorker): void {
    if (message.kind === 'init') {
      this.inits.push(1);
      if (this.autoReady) queueMicrotask(() => this.send({ kind: 'model-ready' }));
    } else if (this.autoAnswer) {
      queueMicrotask(() => this.answer(message));
    } else {
      this.requests.push(message);
    }
  }

  answer({ reqId, text }: { reqId: number; text: string }): void {
    if (this.failing(text)) this.send({ kind: 'embed-error', reqId, message: 'cannot embed' });
    else this.send({ kind: 'result', reqId, vec: vectorOf(text) });
  }

  send(message: FromWorker): void {
    this.onmessage?.({ data: message } as MessageEvent<FromWorker>);
  }

  terminate(): void {
    this.terminated = true;
  }
}

function vectorOf(text: string): Float32Array {
  const vec = new Float32Array(384);
  vec[text.length % 384] = 1;
  return vec;
}

async function freshModules() {
  vi.resetModules();
  const store = await import('../store');
  const fixtures = await import('../store/testFixtures');
  const client = await import('./workerClient');
  const semantic = await import('./semantic');
  const { hashStr } = await import('./textHash');
  const persistence = await import('../persistence');
  const adapter = await persistence.getStorageAdapter();
  const saves: { rows: string[]; deleted: readonly string[] }[] = [];
  const save = vi.spyOn(adapter, 'saveEmbeddings').mockImplementation(async (rows, deleted) => {
    saves.push({ rows: rows.map((row) => row.cardId), deleted });
  });
  const workers: ScriptedWorker[] = [];
  client.setEmbedWorkerFactory(() => {
    const worker = new ScriptedWorker();
    workers.push(worker);
    return worker;
  });
  const cards = () => store.useCardStore.getState();
  const status = () => semantic.useSemanticStatus.getState();
  const worker = () => workers[workers.length - 1]!;
  return { store, fixtures, client, semantic, hashStr, adapter, saves, save, workers, worker, cards, status };
}

let m: Modules;
const row = (cardId: string, md: string, vec = vectorOf(md)) => ({
  cardId,
  mdHash: m.hashStr(md),
  generatedAt: 1,
  vec,
});

async function loadBox(cardList: { id: string; md: string }[], stored: ReturnType<typeof row>[] = []) {
  vi.spyOn(m.adapter, 'loadEmbeddings').mockResolvedValueOnce(stored);
  await m.semantic.loadEmbeddingCache();
  m.cards().hydrate(
    cardList.map(({ id, md }) => m.fixtures.makeCard(id, md)),
    [],
  );
}

/** Waits until `check` passes; generous, as the background queue yields between steps and a busy machine stalls it. */
const eventually = <T>(check: () => T) => vi.waitFor(check, { timeout: 10_000 });

const idle = () => eventually(() => expect(m.status().queueRemaining === 0 && m.status().modelReady).toBe(true));

beforeEach(async () => {
  Object.assign(workerDefaults, { autoReady: true, failing: () => false });
  m = await freshModules();
});

afterEach(() => {
  m.semantic.stopBackgroundEmbedding();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('text hash', () => {
  it.each([
    ['', '45h'],
    ['abc', '3772q3'],
    ['abcdef', '-42znnq'],
  ])('%j hashes to %s', (text, hash) => expect(m.hashStr(text)).toBe(hash));
});

describe('embedding cache', () => {
  it('skips unusable stored rows, keeps the later of two rows for a card, and prunes vanished cards once filled', async () => {
    const nan = new Float32Array(384).fill(Number.NaN);
    await loadBox(
      [{ id: 'a', md: 'A' }],
      [
        row('a', 'old'),
        row('a', 'A'),
        row('gone', 'G'),
        row('nan', 'x', nan),
        row('short', 'x', new Float32Array(3).fill(1)),
        row('zero', 'x', new Float32Array(384)),
      ],
    );
    expect(m.status().embeddedCount).toBe(1);
    expect(m.saves).toEqual([{ rows: [], deleted: ['gone', 'nan', 'short', 'zero'] }]);
    expect(m.semantic.semanticNeighbors('a')).toEqual([]);
  });

  it('prunes nothing before the cache is loaded, and a failed deletion changes nothing in memory', async () => {
    m.cards().hydrate([m.fixtures.makeCard('a', 'A')], []);
    expect(m.saves).toEqual([]);
    await loadBox(
      [
        { id: 'a', md: 'A' },
        { id: 'b', md: 'B' },
      ],
      [row('a', 'A'), row('b', 'B')],
    );
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    m.save.mockRejectedValueOnce(new Error('disk full'));
    m.cards().removeCard('b');
    expect(m.status().embeddedCount).toBe(1);
    await eventually(() => expect(warn).toHaveBeenCalledWith('[semantic] 刪除 embedding 失敗', expect.any(Error)));
  });

  it('ranks neighbours and queries by dot product over cached rows of live cards, never the card itself', async () => {
    const unit = (...values: number[]) => Float32Array.from({ length: 384 }, (_, i) => values[i] ?? 0);
    await loadBox(
      [
        { id: 'a', md: 'A' },
        { id: 'b', md: 'B' },
        { id: 'c', md: 'C' },
      ],
      [row('a', 'A', unit(1)), row('b', 'B', unit(0.6, 0.8)), row('c', 'C', unit(0, 1))],
    );
    expect(m.semantic.semanticNeighbors('a').map((hit) => hit.id)).toEqual(['b', 'c']);
    expect(m.semantic.semanticNeighbors('a')[0]?.score).toBeCloseTo(0.6);
    expect(m.semantic.semanticNeighbors('missing')).toEqual([]);
    const search = m.semantic.searchSemantic('  topic ');
    await eventually(() => expect(m.workers).toHaveLength(1));
    const hits = await search;
    expect(hits.map((hit) => hit.id)).toHaveLength(3);
    expect(m.worker().inits).toEqual([]);
  });

  it('keeps the best rows of many in the order a stable sort gives, equal scores in cache order', async () => {
    const unit = (x: number) =>
      Float32Array.from({ length: 384 }, (_, i) => (i === 0 ? x : i === 1 ? Math.sqrt(1 - x * x) : 0));
    const xs = [1, 0.2, 0.9, 0.5, 0.9, 0.1, 0.7, 0.9, 0.3, 0.7, 0.6, 0.9];
    const ids = xs.map((_, i) => `c${i}`);
    await loadBox(
      ids.map((id) => ({ id, md: id })),
      xs.map((x, i) => row(`c${i}`, `c${i}`, unit(x))),
    );
    const byScore = ids.slice(1).sort((a, b) => xs[ids.indexOf(b)]! - xs[ids.indexOf(a)]!);
    for (const limit of [0, 1, 3, 5, 20]) {
      expect(
        m.semantic.semanticNeighbors('c0', limit).map((hit) => hit.id),
        `limit ${limit}`,
      ).toEqual(byScore.slice(0, limit));
    }
  });

  it('answers no hits without starting a worker while the cache is empty or the query blank', async () => {
    await loadBox([{ id: 'a', md: 'A' }]);
    expect(await m.semantic.searchSemantic('anything')).toEqual([]);
    expect(await m.semantic.searchSemantic('  ')).toEqual([]);
    expect(m.workers).toEqual([]);
  });
});

describe('background queue', () => {
  it('embeds each stale card once as a passage of its first 2,000 units; tags alone leave a card fresh', async () => {
    const long = 'x'.repeat(2_000);
    await loadBox(
      [
        { id: 'a', md: 'A' },
        { id: 'b', md: long },
      ],
      [row('a', 'A')],
    );
    m.semantic.startBackgroundEmbedding();
    m.semantic.startBackgroundEmbedding();
    await eventually(() => expect(m.saves).toEqual([{ rows: ['b'], deleted: [] }]));
    expect(m.workers).toHaveLength(1);
    expect(m.worker().inits).toHaveLength(1);
    expect(m.status().embeddedCount).toBe(2);

    const texts: string[] = [];
    const post = m.worker().postMessage.bind(m.worker());
    m.worker().postMessage = (message) => {
      if (message.kind === 'embed') texts.push(message.text);
      post(message);
    };
    m.cards().setMetadata('a', { tags: ['t'] });
    m.cards().updateMd('b', `${long}y`);
    await eventually(() => expect(texts).toHaveLength(1));
    await eventually(() => expect(m.saves).toHaveLength(2));
    expect(texts).toEqual([`passage: ${long}`]);
    expect(m.saves.at(-1)).toEqual({ rows: ['b'], deleted: [] });
  });

  it('cuts a passage before an emoji that straddles unit 2,000, and embeds a 1 MB card', async () => {
    const straddling = `${'x'.repeat(1_999)}😀 tail`;
    await loadBox([
      { id: 'emoji', md: straddling },
      { id: 'huge', md: 'y'.repeat(1_000_000) },
    ]);
    m.semantic.startBackgroundEmbedding();
    await eventually(() => expect(m.workers).toHaveLength(1));
    m.worker().autoAnswer = false;
    await eventually(() => expect(m.worker().requests).toHaveLength(1));
    expect(m.worker().requests[0]?.text).toBe(`passage: ${'x'.repeat(1_999)}`);
    m.worker().answer(m.worker().requests.shift()!);
    await eventually(() => expect(m.worker().requests).toHaveLength(1));
    expect(m.worker().requests[0]?.text).toHaveLength('passage: '.length + 2_000);
  });

  it('drops the vector of a card deleted mid-embedding and embeds a card edited mid-embedding again', async () => {
    await loadBox([
      { id: 'a', md: 'A' },
      { id: 'b', md: 'B' },
    ]);
    m.semantic.startBackgroundEmbedding();
    await eventually(() => expect(m.workers).toHaveLength(1));
    m.worker().autoAnswer = false;
    await eventually(() => expect(m.worker().requests).toHaveLength(1));
    m.cards().removeCard('a');
    m.worker().answer(m.worker().requests.shift()!);
    await eventually(() => expect(m.worker().requests).toHaveLength(1));
    m.cards().updateMd('b', 'B2');
    m.worker().answer(m.worker().requests.shift()!);
    await eventually(() => expect(m.worker().requests.map((r) => r.text)).toEqual(['passage: B2']));
    m.worker().answer(m.worker().requests.shift()!);
    await eventually(() => expect(m.saves).toEqual([{ rows: ['b'], deleted: [] }]));
    expect(m.status().embeddedCount).toBe(1);
  });

  it('saves nothing after a stop, even for an embedding under way', async () => {
    await loadBox([
      { id: 'a', md: 'A' },
      { id: 'b', md: 'B' },
    ]);
    m.semantic.startBackgroundEmbedding();
    await eventually(() => expect(m.workers).toHaveLength(1));
    m.worker().autoAnswer = false;
    await eventually(() => expect(m.worker().requests).toHaveLength(1));
    m.semantic.stopBackgroundEmbedding();
    m.worker().answer(m.worker().requests.shift()!);
    await eventually(() => expect(m.status().embeddedCount).toBe(1));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(m.worker().requests).toEqual([]);
    expect(m.saves).toEqual([]);
  });

  it('hands rows over in batches of 20, or what is pending once 5 s have passed', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    await loadBox(Array.from({ length: 45 }, (_, i) => ({ id: `c${i}`, md: `card ${i}` })));
    m.semantic.startBackgroundEmbedding();
    await eventually(() => expect(m.workers).toHaveLength(1));
    m.worker().autoAnswer = false;
    const answerNext = async () => {
      await eventually(() => expect(m.worker().requests).toHaveLength(1));
      m.worker().answer(m.worker().requests.shift()!);
    };
    for (let i = 0; i < 23; i++) await answerNext();
    await eventually(() => expect(m.saves.map((s) => s.rows.length)).toEqual([20]));
    vi.setSystemTime(Date.now() + 5_000);
    await answerNext();
    await eventually(() => expect(m.saves.map((s) => s.rows.length)).toEqual([20, 4]));
    m.worker().autoAnswer = true;
    await answerNext();
    await eventually(() => expect(m.saves.map((s) => s.rows.length)).toEqual([20, 4, 20, 1]));
  });

  it('fails every waiter with the model failure, ends the queue, and retries with a new worker on the next start', async () => {
    await loadBox([{ id: 'a', md: 'A' }], [row('a', 'old')]);
    workerDefaults.autoReady = false;
    m.semantic.startBackgroundEmbedding();
    const first = m.semantic.searchSemantic('one');
    const second = m.semantic.searchSemantic('two');
    m.worker().send({ kind: 'model-error', message: 'hub unreachable' });
    await expect(first).rejects.toThrow('hub unreachable');
    await expect(second).rejects.toThrow('hub unreachable');
    expect(m.status()).toMatchObject({ modelError: 'hub unreachable', modelLoading: false, modelReady: false });
    expect(m.workers[0]!.terminated).toBe(true);

    workerDefaults.autoReady = true;
    m.semantic.startBackgroundEmbedding();
    await idle();
    expect(m.workers).toHaveLength(2);
    expect(m.status().modelError).toBeNull();
    m.worker().onerror?.({ message: '', preventDefault() {} } as ErrorEvent);
    expect(m.status()).toMatchObject({ modelError: 'embedding worker 掛掉', modelReady: true });
  });

  it('sets aside a card that always fails, so the rest get rows and the queue runs dry', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await loadBox([
      { id: 'bad', md: 'BAD' },
      { id: 'a', md: 'A' },
      { id: 'b', md: 'B' },
    ]);
    workerDefaults.failing = (text) => text.includes('BAD');
    m.semantic.startBackgroundEmbedding();
    await idle();
    expect(m.status().embeddedCount).toBe(2);
    expect(warn.mock.calls.filter(([text]) => text === '[semantic] embed 失敗')).toHaveLength(1);
    m.cards().updateMd('bad', 'fixed');
    await eventually(() => expect(m.status().embeddedCount).toBe(3));
  });
});
