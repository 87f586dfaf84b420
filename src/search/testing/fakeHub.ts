// A model hub on 127.0.0.1 that serves the tiny model (or another) and records what was asked of it.
import { createServer, type Server } from 'node:http';
import { MODEL_ID } from '../messages';
import { tinyModelFiles } from './tinyModel';

export interface FakeHub {
  readonly url: string;
  /** Paths asked for, in order; a size probe (a range of one byte) as "probe <path>". */
  readonly requests: string[];
  close(): Promise<void>;
}

export interface FakeHubOptions {
  /** Answer every model file with this HTML page instead. */
  html?: boolean;
  /** Cut the weights file short. */
  truncateWeights?: boolean;
  /** The model's files in place of the tiny model's. */
  files?: Map<string, Uint8Array>;
}

export async function startFakeHub(options: FakeHubOptions = {}): Promise<FakeHub> {
  const files = options.files ?? tinyModelFiles();
  const prefix = `/${MODEL_ID}/resolve/main/`;
  const requests: string[] = [];
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://hub').pathname);
    const probe = request.headers.range === 'bytes=0-0';
    requests.push(probe ? `probe ${path}` : path);
    let body = path.startsWith(prefix) ? files.get(path.slice(prefix.length)) : undefined;
    if (!body) {
      response.writeHead(404).end('not found');
      return;
    }
    if (options.html) body = new TextEncoder().encode('<!doctype html><title>Sign in</title>');
    else if (options.truncateWeights && path.endsWith('.onnx')) body = body.subarray(0, body.length / 2);
    const headers = { 'content-type': 'application/octet-stream', 'access-control-allow-origin': '*' };
    if (probe) {
      response.writeHead(206, { ...headers, 'content-range': `bytes 0-0/${body.length}`, 'content-length': '1' });
      response.end(body.subarray(0, 1));
      return;
    }
    response.writeHead(200, { ...headers, 'content-length': String(body.length) });
    response.end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
