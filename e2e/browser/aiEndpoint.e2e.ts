// The OpenAI-compatible bridge through Chromium's own fetch: the page comes from one origin on
// 127.0.0.1 and the fake endpoint answers from another, so every keyed request is preflighted.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join, resolve } from 'node:path';
import { readFile } from 'node:fs/promises';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { AiOutcome } from '../../src/ai/testing/aiTestSurface';
import { caseCall, caseMismatch, ENDPOINT_CASES } from '../../src/ai/testing/endpointCases';
import { startFakeEndpoint, type FakeEndpoint } from '../../src/ai/testing/fakeEndpoint';
import { openBrowser, type BrowserSession } from './harness';

const ROOT = resolve(import.meta.dirname, '../..');
const OUT = join(ROOT, '.tmp/ai-browser');

let endpoint: FakeEndpoint;
let pageServer: Server;
let session: BrowserSession;

beforeAll(async () => {
  // The engine alone, bundled as the page build would bundle it.
  await build({
    configFile: false,
    logLevel: 'warn',
    // Library builds leave Node's globals alone; the page build replaces this one.
    define: { 'process.env.NODE_ENV': '"production"' },
    // JSX in its production form, matching that React: the engine takes its helpers through src/lib's index,
    // whose icons are drawn when the module loads.
    oxc: { jsx: { development: false } },
    build: {
      outDir: OUT,
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(ROOT, 'src/ai/testing/aiTestSurface.ts'), formats: ['es'], fileName: 'ai' },
    },
  });
  pageServer = createServer((req, res) => {
    const file = /^\/[\w-]+\.js$/.exec(req.url ?? '')?.[0];
    if (file) {
      void readFile(join(OUT, file)).then(
        (script) => res.writeHead(200, { 'Content-Type': 'text/javascript' }).end(script),
        () => res.writeHead(404).end(),
      );
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(
      `<!doctype html><script type="module">import { aiTestSurface } from '/ai.js'; window.ai = aiTestSurface;</script>`,
    );
  });
  await new Promise<void>((r) => pageServer.listen(0, '127.0.0.1', r));
  endpoint = await startFakeEndpoint();
  session = await openBrowser();
  await session.page.goto(`http://127.0.0.1:${(pageServer.address() as AddressInfo).port}/`);
  await session.page.waitForFunction(() => 'ai' in window);
});

afterAll(async () => {
  await session?.close();
  await endpoint?.close();
  pageServer?.close();
});

type Surface = {
  update(patch: Record<string, string>): void;
  start(name: string, call: string, prompt: string): void;
  outcome(name: string): AiOutcome | null;
};

async function run(settings: Record<string, string>, call: string, prompt: string): Promise<AiOutcome> {
  const handle = await session.page.waitForFunction(
    ([settings, call, prompt]) => {
      const ai = (window as unknown as { ai: Surface }).ai;
      const w = window as unknown as { runs?: number; current?: string };
      if (w.current === undefined) {
        w.current = `run-${(w.runs = (w.runs ?? 0) + 1)}`;
        ai.update(settings);
        ai.start(w.current, call, prompt);
      }
      const got = ai.outcome(w.current);
      if (got) w.current = undefined;
      return got;
    },
    [settings, call, prompt] as const,
    { timeout: 30_000, polling: 20 },
  );
  return (await handle.jsonValue()) as AiOutcome;
}

describe('the OpenAI-compatible bridge in Chromium', () => {
  it('answers the endpoint table', async () => {
    const failures: string[] = [];
    for (const c of ENDPOINT_CASES) {
      const base = c.base.trim() === '' ? c.base : endpoint.origin + c.base;
      const settings = {
        provider: 'openai',
        openaiBaseUrl: base,
        openaiApiKey: c.key ?? 'sk-test',
        openaiModel: c.model ?? 'fake-model',
      };
      const { call, prompt } = caseCall(c);
      const mismatch = caseMismatch(c, await run(settings, call, prompt));
      if (mismatch) failures.push(mismatch);
    }
    expect(failures).toEqual([]);
  });

  it('drops the key on a redirect to another origin', async () => {
    endpoint.authorizations.length = 0;
    const settings = { openaiBaseUrl: `${endpoint.origin}/redirect/v1`, openaiApiKey: 'sk-test', openaiModel: 'm' };
    expect((await run(settings, 'askOpenAi', 'plain')).answer).toBe('你好,世界');
    expect(endpoint.authorizations.map((a) => a.authorization)).toEqual(['Bearer sk-test', null]);
  });
});
