// The assistant panel in headless Chromium against a local endpoint: send to the first piece painted in
// the bubble, beside send to the first byte of a plain fetch of the same answer; and the frames while
// a 20 KB answer streams in 2,000 pieces.
// Run: npx vite build && npx vitest run --config bench/aipanels/vitest.config.ts
// Targets: first piece painted within 1.2 x (first byte) + 16 ms, median and p95; p95 frame <= 16.7 ms.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { openPage, pageUrl, stopPreviewServer, type BrowserSession } from '../../e2e/browser/harness';
import { median } from '../stats';

const RUNS = 20;
const CARD = 'a1b2c3d4-0000-4000-8000-000000000001';
const sse = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

let server: Server;
let origin = '';
let session: BrowserSession;
let page: Page;

const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1] ?? NaN;

beforeAll(async () => {
  server = createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Headers', 'authorization, content-type');
    if (req.method === 'OPTIONS') return void res.writeHead(204).end();
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      const model = (JSON.parse(body || '{}') as { model?: string }).model ?? '';
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      if (model === 'stream20k') {
        let sent = 0;
        const more = () => {
          if (sent === 2000) return void res.end('data: [DONE]\n\n');
          res.write(sse(`${'字'.repeat(9)}\n`.slice(0, 10)));
          sent++;
          setTimeout(more, 1);
        };
        return more();
      }
      setTimeout(
        () => {
          res.write(sse('第一段'));
          setTimeout(() => res.end(sse('完') + 'data: [DONE]\n\n'), 20);
        },
        Number(model.slice(1)),
      );
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  session = await openPage();
  page = session.page;
  await page.addInitScript(() => {
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { tavikTestHook: {} } };
  });
  await page.goto(pageUrl());
  await page.waitForFunction(() => 'aiPanels' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
  await page.evaluate((id) => {
    const t = (window as never as { __tavikTest: { placeCards(rows: object[]): void } }).__tavikTest;
    t.placeCards([{ id, md: '# Bench', box: { x: 0, y: 0, width: 300, height: 200 } }]);
  }, CARD);
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
  server?.close();
});

async function useModel(model: string) {
  await page.evaluate(
    ([base, model]) => {
      const t = (window as never as { __tavikTest: { ai: { update(p: object): void } } }).__tavikTest;
      t.ai.update({ provider: 'openai', openaiBaseUrl: base, openaiApiKey: 'sk-bench', openaiModel: model });
    },
    [`${origin}/v1`, model] as const,
  );
}

/** Send to the first byte of the same answer read by the page's own fetch. */
function firstByte(model: string): Promise<number> {
  return page.evaluate(
    async ([url, model]) => {
      const start = performance.now();
      const response = await fetch(url, {
        method: 'POST',
        headers: { Authorization: 'Bearer sk-bench', 'Content-Type': 'application/json' },
        body: JSON.stringify({ model, stream: true, messages: [{ role: 'user', content: 'x' }] }),
      });
      await response.body!.getReader().read();
      return performance.now() - start;
    },
    [`${origin}/v1/chat/completions`, model] as const,
  );
}

/** Send (Ctrl+Enter in a fresh conversation) to the frame that paints the answer's first piece. */
function firstPainted(): Promise<number> {
  return page.evaluate(async (id) => {
    const t = (window as never as { __tavikTest: { aiPanels: { askAboutCard(id: string): void } } }).__tavikTest;
    t.aiPanels.askAboutCard(id);
    const until = async (test: () => boolean) => {
      while (!test()) await new Promise((r) => setTimeout(r, 5));
    };
    await until(() => document.querySelector('.vellora-ai-panel-newconv') !== null);
    (document.querySelector('.vellora-ai-panel-newconv') as HTMLButtonElement).click();
    await until(() => document.querySelector('.vellora-askai-msg') === null);
    const box = document.querySelector('.vellora-ai-panel-input') as HTMLTextAreaElement;
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(box, 'bench');
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise((r) => requestAnimationFrame(r));
    const painted = new Promise<number>((resolve) => {
      const observer = new MutationObserver(() => {
        const body = document.querySelector('.vellora-askai-msg.is-assistant .vellora-askai-msg-body');
        if (body?.textContent?.includes('第一段')) {
          observer.disconnect();
          requestAnimationFrame((frame) => resolve(frame));
        }
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const start = performance.now();
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    const frame = await painted;
    await until(() => document.querySelector('.vellora-ai-panel-send[title="停止生成"]') === null);
    return frame - start;
  }, CARD);
}

it.each([100, 1000])('first piece painted against first byte, first byte after %i ms', async (delay) => {
  await useModel(`d${delay}`);
  const bytes: number[] = [];
  const painted: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    bytes.push(await firstByte(`d${delay}`));
    painted.push(await firstPainted());
  }
  const row = {
    delay,
    firstByte: { median: median(bytes), p95: p95(bytes) },
    painted: { median: median(painted), p95: p95(painted) },
  };
  console.log(`[bench] assistant panel ${JSON.stringify(row)}`);
  expect(row.painted.median).toBeLessThanOrEqual(1.2 * row.firstByte.median + 16);
});

/** Frame gaps for `ms` with nothing streaming: the baseline the stream's frames are judged beside. */
function idleFrames(ms: number): Promise<number[]> {
  return page.evaluate(async (ms) => {
    const gaps: number[] = [];
    let last = performance.now();
    const end = last + ms;
    await new Promise<void>((done) => {
      const tick = (now: number) => {
        gaps.push(now - last);
        last = now;
        if (now > end) done();
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    return gaps.slice(1);
  }, ms);
}

it('frames while a 20 KB answer streams in 2,000 pieces', async () => {
  await useModel('stream20k');
  const run = await page.evaluate(async (id) => {
    const t = (window as never as { __tavikTest: { aiPanels: { askAboutCard(id: string): void } } }).__tavikTest;
    t.aiPanels.askAboutCard(id);
    while (!document.querySelector('.vellora-ai-panel-newconv')) await new Promise((r) => setTimeout(r, 5));
    (document.querySelector('.vellora-ai-panel-newconv') as HTMLButtonElement).click();
    await new Promise((r) => requestAnimationFrame(r));
    const box = document.querySelector('.vellora-ai-panel-input') as HTMLTextAreaElement;
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(box, 'bench');
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise((r) => requestAnimationFrame(r));
    // Each batch of mutations is one commit of the panel's DOM: counted per frame.
    let commits = 0;
    const observer = new MutationObserver(() => commits++);
    observer.observe(document.querySelector('.vellora-ai-panel')!, {
      subtree: true,
      childList: true,
      characterData: true,
    });
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    const gaps: number[] = [];
    const commitsPerFrame: number[] = [];
    let last = performance.now();
    await new Promise<void>((done) => {
      const tick = (now: number) => {
        gaps.push(now - last);
        commitsPerFrame.push(commits);
        commits = 0;
        last = now;
        if (document.querySelector('.vellora-ai-panel-send[title="停止生成"]') === null && gaps.length > 5) done();
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    observer.disconnect();
    const text = document.querySelector('.vellora-askai-msg.is-assistant .vellora-askai-msg-body')?.textContent ?? '';
    return { frames: gaps.slice(1), commits: commitsPerFrame.slice(1), chars: text.length };
  }, CARD);
  const idle = await idleFrames(2000);
  const { frames, commits } = run;
  console.log(
    `[bench] 20 KB stream: ${frames.length} frames, median ${median(frames).toFixed(1)} ms, p95 ${p95(frames).toFixed(1)} ms (target <= 16.7); ` +
      `idle page in the same run: median ${median(idle).toFixed(1)} ms, p95 ${p95(idle).toFixed(1)} ms; ` +
      `panel commits per frame: median ${median(commits)}, max ${Math.max(...commits)}`,
  );
  expect(run.chars).toBeGreaterThanOrEqual(18_000);
});
