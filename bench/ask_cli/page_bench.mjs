// Streams 10 MiB from a fake claude through the real program to its page and reports throughput and
// the latency from the tool's first write to the page's first chunk, checking the text arrives whole.
// Usage: node bench/ask_cli/page_bench.mjs [path of tavik-test]   (needs Xvfb)
// Both ends read the wall clock, which the tool and the page share, so latencies are good to ±1 ms.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const ROUNDS = 9;
const OUTPUT_BYTES = 10 * 1024 * 1024;
const program = resolve(process.argv[2] ?? 'host/build/tavik-test');

// Mixed one- to four-byte characters, so the host's reads keep cutting characters apart. The tool
// and the page both build the text from this source.
const makeOutput = `(bytes) => {
  const line = '卡片 card ü 😀 0123456789\\n';
  const lineBytes = new TextEncoder().encode(line).length;
  const count = Math.floor(bytes / lineBytes);
  return line.repeat(count) + 'x'.repeat(bytes - count * lineBytes);
}`;

const fakeTool = `#!${process.execPath}
const fs = require('node:fs');
fs.readFileSync(0);
const out = Buffer.from((${makeOutput})(${OUTPUT_BYTES}));
const firstWrite = Date.now();
for (let at = 0; at < out.length; ) at += fs.writeSync(1, out, at, Math.min(65536, out.length - at));
fs.writeFileSync(process.env.HOME + '/first-write-ms', String(firstWrite));
`;

// Runs in the page: one run through the host bridge, timed on the page's side.
const pageRound = `
  const expected = (${makeOutput})(${OUTPUT_BYTES});
  const now = () => Date.now();
  let first = 0, last = 0, chunks = 0, text = '', ended;
  const finished = new Promise((resolveEnd) => { ended = resolveEnd; });
  const id = window.__TAVIK__.channel((event) => {
    if (event.kind !== 'chunk') return ended(event);
    if (chunks++ === 0) first = now();
    last = now();
    text += event.data;
  });
  await window.__TAVIK__.invoke('ask_cli_stream',
    { provider: 'claude', model: null, prompt: 'bench', reqId: 'bench', onEvent: '__CHANNEL__:' + id });
  const terminal = await finished;
  return { first, last, chunks, intact: text === expected && terminal.kind === 'done' };
`;

function connect(socketPath) {
  const socket = createConnection(socketPath);
  const waiting = new Map();
  let buffer = '';
  let nextId = 1;
  socket.setEncoding('utf8');
  socket.on('data', (data) => {
    buffer += data;
    for (let end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
      const response = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      const { resolve: done, reject } = waiting.get(response.id);
      waiting.delete(response.id);
      if ('error' in response) reject(new Error(response.error));
      else done(response.value);
    }
  });
  const evaluate = (body) =>
    new Promise((done, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve: done, reject });
      socket.write(JSON.stringify({ id, eval: body }) + '\n');
    });
  return new Promise((ready, fail) => {
    socket.once('connect', () => ready({ evaluate, close: () => socket.end() }));
    socket.once('error', fail);
  });
}

async function until(condition, what, ms = 20000) {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const home = mkdtempSync(join(tmpdir(), 'tavik-askcli-page-bench-'));
mkdirSync(join(home, '.local/bin'), { recursive: true });
mkdirSync(join(home, 'run'), { mode: 0o700 });
writeFileSync(join(home, '.local/bin/claude'), fakeTool);
chmodSync(join(home, '.local/bin/claude'), 0o755);
const socketPath = join(home, 'hook.sock');

// Xvfb and the program are this script's own children, so both are stopped and reaped here.
const xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'], {
  stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
});
const [displayNumber] = await once(xvfb.stdio[3], 'data');
const host = spawn(program, [], {
  env: {
    ...process.env,
    DISPLAY: `:${String(displayNumber).trim()}`,
    HOME: home,
    XDG_RUNTIME_DIR: join(home, 'run'),
    TAVIK_TEST_HOOK: socketPath,
  },
  stdio: 'ignore',
});

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  await once(child, 'exit');
}

let exitCode;
try {
  await until(() => existsSync(socketPath), 'the test hook socket');
  const page = await connect(socketPath);
  await until(async () => (await page.evaluate('return typeof window.__TAVIK__')) === 'object', 'the page');
  console.log('ask_cli: 10 MiB through a fake claude, the real program and its page (WebKitGTK under Xvfb)');
  const throughput = [];
  const latency = [];
  let allIntact = true;
  for (let round = 1; round <= ROUNDS; round++) {
    const result = await page.evaluate(pageRound);
    const firstWrite = Number(readFileSync(join(home, 'first-write-ms'), 'utf8'));
    const mbps = OUTPUT_BYTES / 1e6 / ((result.last - firstWrite) / 1000);
    const firstMs = result.first - firstWrite;
    throughput.push(mbps);
    latency.push(firstMs);
    allIntact &&= result.intact;
    console.log(
      `round ${round}: ${mbps.toFixed(1)} MB/s, first chunk ${firstMs.toFixed(2)} ms, ${result.chunks} chunks, ` +
        `output ${result.intact ? 'intact' : 'LOST OR REORDERED'}`,
    );
  }
  const mbps = median(throughput);
  const ms = median(latency);
  const met = allIntact && mbps >= 10 && ms < 5;
  console.log(
    `median: ${mbps.toFixed(1)} MB/s (target >= 10), first chunk ${ms.toFixed(2)} ms (target < 5): ${met ? 'met' : 'NOT MET'}`,
  );
  page.close();
  exitCode = allIntact ? 0 : 1;
} finally {
  await stop(host);
  await stop(xvfb);
  rmSync(home, { recursive: true, force: true });
}
process.exit(exitCode);
