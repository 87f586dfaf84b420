import { env } from '@huggingface/transformers';
import { afterEach, describe, expect, it } from 'vitest';
import { createEmbedder } from './embedder';
import { loadFeatureExtractor } from './featureExtraction';
import type { FromWorker, ToWorker } from './messages';
import { MODEL_ID } from './messages';
import { startFakeHub, type FakeHub, type FakeHubOptions } from './testing/fakeHub';

let hub: FakeHub | undefined;

afterEach(async () => {
  await hub?.close();
  hub = undefined;
});

function memoryCache() {
  const entries = new Map<string, ArrayBuffer>();
  return {
    match: async (key: string) => {
      const body = entries.get(key);
      return body && new Response(body.slice(0), { headers: { 'content-length': String(body.byteLength) } });
    },
    put: async (key: string, response: Response) => void entries.set(key, await response.arrayBuffer()),
  };
}

/** One worker's handler fed from the fake hub, with everything it sent. */
async function worker(options: FakeHubOptions & { remoteHost?: string } = {}) {
  if (!options.remoteHost) hub = await startFakeHub(options);
  // An empty cache of its own, as a fresh profile has, kept in memory: the library writes it in the background.
  env.useFSCache = false;
  env.useCustomCache = true;
  env.customCache = memoryCache();
  const sent: FromWorker[] = [];
  const waiters: (() => void)[] = [];
  const handle = createEmbedder({
    loadExtractor: (onProgress) => loadFeatureExtractor(onProgress, { remoteHost: options.remoteHost ?? hub!.url }),
    post: (message) => {
      sent.push(message);
      waiters.splice(0).forEach((wake) => wake());
    },
  });
  const until = async (done: () => boolean) => {
    while (!done()) await new Promise<void>((resolve) => waiters.push(resolve));
  };
  const embed = async (reqId: number, text: string) => {
    handle({ kind: 'embed', reqId, text });
    await until(() => sent.some((m) => 'reqId' in m && m.reqId === reqId));
    return sent.find((m) => 'reqId' in m && m.reqId === reqId)!;
  };
  const send = (message: ToWorker) => handle(message);
  return { sent, until, embed, send };
}

const vecOf = (message: FromWorker) => {
  if (message.kind !== 'result') throw new Error(`expected a result, got ${JSON.stringify(message)}`);
  return message.vec;
};
const dot = (a: Float32Array, b: Float32Array) => a.reduce((sum, value, i) => sum + value * (b[i] ?? 0), 0);

describe('embedding worker on the tiny model', () => {
  it('loads once from the four hub files, reports progress up to 99, and gives unit vectors by meaning', async () => {
    const w = await worker();
    w.send({ kind: 'init' });
    w.send({ kind: 'init' });
    const cat = vecOf(await w.embed(1, 'passage: The cat and the dog'));
    await w.until(() => w.sent.some((m) => m.kind === 'model-ready'));
    const kinds = w.sent.map((m) => m.kind);
    expect(kinds.filter((k) => k === 'model-ready')).toHaveLength(1);
    expect(kinds.indexOf('model-ready')).toBeGreaterThan(kinds.lastIndexOf('model-progress'));
    const pcts = w.sent.flatMap((m) => (m.kind === 'model-progress' ? [m.pct] : []));
    expect(pcts.length).toBeGreaterThan(0);
    expect(pcts.every((pct) => Number.isInteger(pct) && pct >= 0 && pct <= 99)).toBe(true);
    // Each file once; size probes of one byte aside.
    expect(hub!.requests.filter((path) => !path.startsWith('probe ')).sort()).toEqual(
      ['config.json', 'onnx/model_quantized.onnx', 'tokenizer.json', 'tokenizer_config.json'].map(
        (file) => `/${MODEL_ID}/resolve/main/${file}`,
      ),
    );

    const code = vecOf(await w.embed(2, 'passage: Fixing a software bug'));
    const query = vecOf(await w.embed(3, 'query: 貓'));
    const asPassage = vecOf(await w.embed(4, 'passage: 貓'));
    for (const vec of [cat, code, query]) {
      expect(vec).toHaveLength(384);
      expect(Math.sqrt(dot(vec, vec))).toBeCloseTo(1, 5);
    }
    expect(dot(query, cat)).toBeGreaterThan(dot(query, code) + 0.3);
    expect([...query]).not.toEqual([...asPassage]);
  });

  it('answers text of unknown words alone with an embed-error and keeps the model', async () => {
    const w = await worker();
    expect(await w.embed(1, 'zzz qqq')).toMatchObject({ kind: 'embed-error', reqId: 1 });
    expect(vecOf(await w.embed(2, 'soup'))).toHaveLength(384);
  });

  it.each([
    [
      'hub down',
      { remoteHost: 'http://127.0.0.1:9/' },
      '。連不上 127.0.0.1:9:這台電腦沒有網路,或連線被防火牆、代理擋下了',
    ],
    ['hub answering HTML', { html: true }, ' 回的是網頁而不是模型檔,下載可能被代理或網路入口擋下了'],
    ['truncated weights', { truncateWeights: true }, '。下載到的模型檔不完整或已損壞(可能是下載中斷),請再試一次'],
  ])(
    '%s: model-error first, then one embed-error per waiter, and the next message tries again',
    async (_, options, says) => {
      const w = await worker(options);
      w.send({ kind: 'init' });
      w.send({ kind: 'embed', reqId: 1, text: 'cat' });
      w.send({ kind: 'embed', reqId: 2, text: 'dog' });
      await w.until(() => w.sent.filter((m) => m.kind === 'embed-error').length === 2);
      const failures = w.sent.filter((m) => m.kind !== 'model-progress');
      expect(failures.map((m) => m.kind)).toEqual(['model-error', 'embed-error', 'embed-error']);
      const texts = failures.map((m) => ('message' in m ? m.message : ''));
      expect(new Set(texts).size).toBe(1);
      expect(texts[0]).not.toBe('');
      expect(texts[0]).toMatch(/^模型\(約 110 MB\)在第一次使用時從 127\.0\.0\.1:\d+ 下載,需要網路連線。/);
      expect(texts[0]).toContain(says);
      expect(await w.embed(3, 'cat')).toMatchObject({ kind: 'embed-error' });
      expect(w.sent.filter((m) => m.kind === 'model-error')).toHaveLength(2);
    },
  );
});
