// The services through the real bridge and dispatcher, timed inside the page. Run with
// bench/services/run.sh; the figures are printed, nothing is asserted.
import { createServer, type Server } from 'node:http';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { launch, startDisplay, type Display, type RunningProgram } from '../../e2e/desktop/harness';
import { median } from '../stats';

const EXISTS_CALLS = 10_000;
const FILES = 1_000;
const FILE_BYTES = 2 * 1024;
const IN_FLIGHT = 100;
const DOWNLOAD_BYTES = 50 * 1024 * 1024;
const ROUNDS = 5;

let display: Display;
let program: RunningProgram;
let server: Server;
let folder: string;

beforeAll(async () => {
  display = await startDisplay();
  program = await launch({ display });
  await program.firstPaint;
  folder = join(program.profile.home, 'Tavik/vellora/bench');
  await mkdir(folder, { recursive: true });
  const text = '卡'.repeat(FILE_BYTES / 3) + 'x'.repeat(FILE_BYTES % 3);
  await Promise.all(Array.from({ length: FILES }, (_, i) => writeFile(join(folder, `${i}.md`), text)));

  const block = Buffer.alloc(1024 * 1024, 'tavik');
  server = createServer((_request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    let sent = 0;
    const more = () => {
      while (sent < DOWNLOAD_BYTES) {
        sent += block.length;
        if (!response.write(block)) return void response.once('drain', more);
      }
      response.end();
    };
    more();
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
});

afterAll(async () => {
  await program?.stop();
  await program?.profile.remove();
  display?.stop();
  server?.close();
});

it(`${EXISTS_CALLS} fs.exists calls, one after another`, async () => {
  // The page's clock is coarse, so latency is the median of the mean call time of batches of 100.
  const result = await program.evaluate<{ batchMeans: number[]; totalMs: number }>(`
    const invoke = window.__TAVIK__.invoke;
    const batchMeans = [];
    const start = performance.now();
    for (let batch = 0; batch < ${EXISTS_CALLS / 100}; batch += 1) {
      const t = performance.now();
      for (let i = 0; i < 100; i += 1) {
        await invoke('fs.exists', { path: ${JSON.stringify(folder)} + '/' + ((batch * 100 + i) % ${FILES}) + '.md' });
      }
      batchMeans.push((performance.now() - t) / 100);
    }
    return { batchMeans, totalMs: performance.now() - start };`);
  console.log(
    `fs.exists: median ${median(result.batchMeans).toFixed(3)} ms per call, ` +
      `${Math.round((EXISTS_CALLS / result.totalMs) * 1000)} calls/s`,
  );
});

it(`reading ${FILES} files of ${FILE_BYTES} bytes, ${IN_FLIGHT} in flight`, async () => {
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    times.push(
      await program.evaluate<number>(`
        const invoke = window.__TAVIK__.invoke;
        let next = 0, chars = 0;
        const worker = async () => {
          while (next < ${FILES}) {
            const i = next++;
            chars += (await invoke('fs.read_text_file', { path: ${JSON.stringify(folder)} + '/' + i + '.md' })).length;
          }
        };
        const start = performance.now();
        await Promise.all(Array.from({ length: ${IN_FLIGHT} }, worker));
        if (chars === 0) throw new Error('nothing read');
        return performance.now() - start;`),
    );
  }
  console.log(
    `read ${FILES} files: median ${median(times).toFixed(1)} ms (target < 300 ms; rounds: ${times.map((t) => t.toFixed(0)).join(', ')})`,
  );
});

it(`an HTTP download of ${DOWNLOAD_BYTES / 1024 / 1024} MB from 127.0.0.1, streamed to the page`, async () => {
  const url = `http://127.0.0.1:${(server.address() as { port: number }).port}/download`;
  const rates: number[] = [];
  for (let round = 0; round < 3; round += 1) {
    const { bytes, ms } = await program.evaluate<{ bytes: number; ms: number }>(`
      const invoke = window.__TAVIK__.invoke;
      const start = performance.now();
      const rid = await invoke('http.fetch', { method: 'GET', url: ${JSON.stringify(url)} });
      await invoke('http.fetch_send', { rid });
      let bytes = 0;
      for (let piece; (piece = await invoke('http.fetch_read_body', { rid })) !== null; ) {
        // Decoded the way the page's client decodes each piece.
        const binary = atob(piece);
        const data = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i += 1) data[i] = binary.charCodeAt(i);
        bytes += data.length;
      }
      return { bytes, ms: performance.now() - start };`);
    if (bytes !== DOWNLOAD_BYTES) throw new Error(`downloaded ${bytes} bytes`);
    rates.push(bytes / 1024 / 1024 / (ms / 1000));
  }
  console.log(
    `HTTP download: median ${median(rates).toFixed(1)} MB/s (rounds: ${rates.map((r) => r.toFixed(1)).join(', ')})`,
  );
});
