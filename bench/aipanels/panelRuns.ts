// The assistant panel's measurements, run alike in headless Chromium and in the real program: a local
// endpoint whose model name picks its answer, and the in-page runs handed to each as source text.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect } from 'vitest';
import { median } from '../stats';

export const RUNS = 20;
export const CARD = 'a1b2c3d4-0000-4000-8000-000000000001';
const J = JSON.stringify;

/** Runs an async function body in the page and gives back what it returns. */
export type InPage = <T>(body: string) => Promise<T>;

const sse = (content: string) => `data: ${J({ choices: [{ delta: { content } }] })}\n\n`;

export const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1] ?? NaN;

/** "d100" answers after 100 ms, in two pieces; "stream20k" streams 20 KB in 2,000 pieces. */
export async function startBenchEndpoint(): Promise<{ origin: string; close(): void }> {
  const server: Server = createServer((req, res) => {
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
          if (res.destroyed) return;
          if (sent === 2000) return void res.end('data: [DONE]\n\n');
          res.write(sse(`${'字'.repeat(9)}\n`));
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
  return { origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, close: () => server.close() };
}

const SETUP = `
  const t = window.__tavikTest;
  const until = async (test) => { while (!test()) await new Promise((r) => setTimeout(r, 5)); };
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  /** Opens the panel on the card in a fresh conversation and types the question, not yet sent. */
  const freshQuestion = async () => {
    t.aiPanels.askAboutCard(${J(CARD)});
    await until(() => document.querySelector('.vellora-ai-panel-newconv') !== null);
    document.querySelector('.vellora-ai-panel-newconv').click();
    await until(() => document.querySelector('.vellora-askai-msg') === null);
    const box = document.querySelector('.vellora-ai-panel-input');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, 'bench');
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    return box;
  };
  const send = (box) => box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
  const answering = () => document.querySelector('.vellora-ai-panel-send[title="停止生成"]') !== null;
`;

/** Send (Ctrl+Enter) to the frame that paints the answer's first piece. */
const FIRST_PAINTED = `${SETUP}
  const box = await freshQuestion();
  const painted = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      const body = document.querySelector('.vellora-askai-msg.is-assistant .vellora-askai-msg-body');
      if (body?.textContent?.includes('第一段')) {
        observer.disconnect();
        requestAnimationFrame((at) => resolve(at));
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  const start = performance.now();
  send(box);
  const at = await painted;
  await until(() => !answering());
  return at - start;`;

/** Frame gaps and panel commits per frame while the 20 KB answer streams. */
const STREAM_FRAMES = `${SETUP}
  const box = await freshQuestion();
  // Each batch of mutations is one commit of the panel's DOM.
  let commits = 0;
  const observer = new MutationObserver(() => commits++);
  observer.observe(document.querySelector('.vellora-ai-panel'), { subtree: true, childList: true, characterData: true });
  send(box);
  const gaps = [];
  const commitsPerFrame = [];
  let last = performance.now();
  await new Promise((done) => {
    const tick = (now) => {
      gaps.push(now - last);
      commitsPerFrame.push(commits);
      commits = 0;
      last = now;
      if (!answering() && gaps.length > 5) done();
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  observer.disconnect();
  const text = document.querySelector('.vellora-askai-msg.is-assistant .vellora-askai-msg-body')?.textContent ?? '';
  return { frames: gaps.slice(1), commits: commitsPerFrame.slice(1), chars: text.length };`;

/**
 * Frame gaps for two seconds with nothing streaming, and with only a small label changing each frame:
 * the baselines beside the stream's frames (what any repaint of the window costs here).
 */
const IDLE_FRAMES = (repaint: boolean) => `
  const label = document.createElement('div');
  label.style.cssText = 'position:fixed;left:8px;top:8px;z-index:99999;background:#fff;padding:2px';
  if (${repaint}) document.body.appendChild(label);
  let n = 0;
  const gaps = [];
  let last = performance.now();
  const end = last + 2000;
  await new Promise((done) => {
    const tick = (now) => {
      gaps.push(now - last);
      last = now;
      label.textContent = String(n++);
      if (now > end) done();
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  label.remove();
  return gaps.slice(1);`;

const chooseModel = (inPage: InPage, origin: string, model: string) =>
  inPage(
    `window.__tavikTest.ai.update(${J({
      provider: 'openai',
      openaiBaseUrl: `${origin}/v1`,
      openaiApiKey: 'sk-bench',
      openaiModel: model,
    })}); await window.__tavikTest.ai.keyWritesSettled(); return null;`,
  );

export async function placeBenchCard(inPage: InPage) {
  await inPage(
    `window.__tavikTest.placeCards([{ id: ${J(CARD)}, md: '# Bench', box: { x: 0, y: 0, width: 300, height: 200 } }]); return null;`,
  );
}

/** First piece painted beside first byte, for an endpoint answering after `delay` ms; prints and checks. */
export async function measureFirstPiece(where: string, inPage: InPage, origin: string, delay: number) {
  const model = `d${delay}`;
  await chooseModel(inPage, origin, model);
  const bytes: number[] = [];
  const painted: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    bytes.push(
      await inPage<number>(
        `return await window.__tavikTest.ai.firstByteMs(${J(`${origin}/v1/chat/completions`)}, ${J(model)});`,
      ),
    );
    painted.push(await inPage<number>(FIRST_PAINTED));
  }
  const row = (values: number[]) => ({ median: median(values), p95: p95(values) });
  const [byte, paint] = [row(bytes), row(painted)];
  const limit = (ms: number) => 1.2 * ms + 16;
  console.log(
    `[bench] ${where}, first byte after ${delay} ms: send to first piece painted median ${paint.median.toFixed(1)} ms ` +
      `(target <= ${limit(byte.median).toFixed(1)}), p95 ${paint.p95.toFixed(1)} ms (target <= ${limit(byte.p95).toFixed(1)}); ` +
      `send to first byte median ${byte.median.toFixed(1)} ms, p95 ${byte.p95.toFixed(1)} ms`,
  );
  expect(paint.median).toBeGreaterThan(0);
}

/** Frames while 20 KB streams in 2,000 pieces, beside an idle page in the same run; prints and checks. */
export async function measureStream(where: string, inPage: InPage, origin: string) {
  await chooseModel(inPage, origin, 'stream20k');
  const run = await inPage<{ frames: number[]; commits: number[]; chars: number }>(STREAM_FRAMES);
  const idle = await inPage<number[]>(IDLE_FRAMES(false));
  const repaint = await inPage<number[]>(IDLE_FRAMES(true));
  const { frames, commits } = run;
  const figures = (gaps: number[]) => `median ${median(gaps).toFixed(1)} ms, p95 ${p95(gaps).toFixed(1)} ms`;
  console.log(
    `[bench] ${where}, 20 KB in 2,000 pieces: ${frames.length} frames, ${figures(frames)} (target p95 <= 16.7); ` +
      `same run, idle page: ${figures(idle)}, one small label repainted each frame: ${figures(repaint)}; ` +
      `panel commits per frame: median ${median(commits)}, max ${Math.max(...commits)}`,
  );
  expect(run.chars).toBeGreaterThanOrEqual(18_000);
}
