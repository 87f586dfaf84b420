// The AI engine's own costs: retrieval and prompt assembly over a box of 10,000 cards with 10,000
// embedding rows, and how fast a streamed answer reaches the caller from a fake endpoint on 127.0.0.1.
// Run: npx vitest run --config bench/ai/vitest.config.ts
// Targets: retrieveContext + buildChatPrompt under 50 ms; the first piece within 5 ms (median) of the
// endpoint's first byte; a 2 MB answer in 20,000 events at a flat cost per piece.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { performance } from 'node:perf_hooks';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { useAiSettings } from '../../src/ai/aiSettings';
import { askOpenAi } from '../../src/ai/openaiBridge';
import { buildChatPrompt } from '../../src/ai/prompt';
import { retrieveContext } from '../../src/ai/rag';
import { seededRandom } from '../../src/lib/seededRandom';
import { getStorageAdapter } from '../../src/persistence';
import { loadEmbeddingCache, useSemanticStatus } from '../../src/search/semantic';
import { useCardStore } from '../../src/store/cardStore';
import type { Card } from '../../src/store/types';
import { median } from '../stats';

const COUNT = 10_000;
const DIMS = 384;
const rand = seededRandom(7);

function unitVector(): Float32Array {
  const vec = new Float32Array(DIMS);
  let norm = 0;
  for (let i = 0; i < DIMS; i++) norm += (vec[i] = rand() - 0.5) ** 2;
  for (let i = 0; i < DIMS; i++) vec[i]! /= Math.sqrt(norm);
  return vec;
}

// The query's vector is fixed: the embedding model is not what this measures.
const QUERY_VECTOR = unitVector();
vi.mock('../../src/search/workerClient', async (original) => ({
  ...(await original<typeof import('../../src/search/workerClient')>()),
  embedText: () => Promise.resolve(QUERY_VECTOR),
}));

const TOPICS = ['量子', '園藝', '哲學', '經濟', '音樂', '歷史', '烹飪', '天文'];

beforeAll(async () => {
  const cards: Card[] = [];
  const rows = [];
  for (let i = 0; i < COUNT; i++) {
    const id = `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;
    const md = `# ${TOPICS[i % TOPICS.length]}筆記 ${i}\n${'一段關於這個主題的內容。'.repeat(60)}`;
    cards.push({ id, md, metadata: {}, createdAt: i, updatedAt: i });
    // Some rows lie close to the query so that the semantic side fills its ten places.
    const vec = i % 997 === 0 ? QUERY_VECTOR : unitVector();
    rows.push({ cardId: id, mdHash: 'h', generatedAt: i, vec });
  }
  useCardStore.getState().hydrate(cards, []);
  await (await getStorageAdapter()).saveEmbeddings(rows, []);
  await loadEmbeddingCache();
  useSemanticStatus.getState().setModelReady(true);
});

it('retrieves related cards and builds the prompt', async () => {
  const times: number[] = [];
  let cited = 0;
  for (let run = 0; run < 30; run++) {
    const start = performance.now();
    const context = await retrieveContext(`${TOPICS[run % TOPICS.length]}筆記`);
    buildChatPrompt({ question: '這是什麼?', context, sourceCardMd: { id: 'x', md: '內容'.repeat(1500) } });
    times.push(performance.now() - start);
    cited = context.citations.length;
  }
  console.log(
    `retrieveContext + buildChatPrompt, ${COUNT} cards and rows: median ${median(times).toFixed(1)} ms, ` +
      `max ${Math.max(...times).toFixed(1)} ms (${cited} cards cited; target under 50 ms)`,
  );
  expect(cited).toBeGreaterThan(0);
});

// An endpoint that stamps the moment it writes each event, so the page side can be timed against it.
let origin = '';
let firstByteAt = 0;
const server = createServer((req, res) => {
  // The base address's first segment is the number of events to send.
  const events = Number(req.url?.split('/')[1] ?? 1);
  res.writeHead(200, { 'Content-Type': 'text/event-stream' });
  const piece = (text: string) => `data: ${JSON.stringify({ choices: [{ delta: { content: text } }] })}\n\n`;
  if (events === 1) {
    firstByteAt = performance.now();
    res.write(piece('第一段'));
    setTimeout(() => res.end('data: [DONE]\n\n'), 20);
    return;
  }
  const text = 'x'.repeat(100);
  let sent = 0;
  const more = () => {
    let batch = '';
    for (let i = 0; i < 500 && sent < events; i++, sent++) batch += piece(text);
    if (sent >= events) return res.end(batch + 'data: [DONE]\n\n');
    res.write(batch, () => setImmediate(more));
  };
  more();
});

beforeAll(async () => {
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise((resolve) => server.close(resolve)));

function useEndpoint(events: number) {
  useAiSettings.getState().update({
    provider: 'openai',
    openaiBaseUrl: `${origin}/${events}`,
    openaiApiKey: 'sk-bench',
    openaiModel: 'm',
  });
}

it('hands the first piece on as soon as it arrives', async () => {
  useEndpoint(1);
  const delays: number[] = [];
  for (let run = 0; run < 50; run++) {
    let firstAt = 0;
    await askOpenAi('q', () => (firstAt ||= performance.now()));
    delays.push(firstAt - firstByteAt);
  }
  console.log(
    `first piece after the endpoint's first byte: median ${median(delays).toFixed(2)} ms (target under 5 ms)`,
  );
});

it('streams a 2 MB answer in 20,000 events at a flat cost per piece', async () => {
  useEndpoint(20_000);
  const stamps: number[] = [];
  const start = performance.now();
  const answer = await askOpenAi('q', () => stamps.push(performance.now()));
  const total = performance.now() - start;
  // Pieces arrive in bursts of one network read; compare the handling rate at the start and the end.
  const span = (from: number, to: number) => (stamps[to]! - stamps[from]!) / (to - from);
  console.log(
    `2 MB answer in ${stamps.length} pieces: ${total.toFixed(0)} ms in all; per piece ` +
      `${(span(0, 2000) * 1000).toFixed(1)} µs over the first 2,000, ${(span(18_000, 19_999) * 1000).toFixed(1)} µs over the last 2,000`,
  );
  expect(answer).toHaveLength(2_000_000);
});
