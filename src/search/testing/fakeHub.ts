// A model hub on 127.0.0.1 that serves the tiny model and records what was asked of it.
import { createServer, type Server } from 'node:http';
import { MODEL_ID } from '../messages';
import { tinyModelFiles } from './tinyModel';

export interface FakeHub {
  readonly url: string;
  /** Paths asked for, in order. */
  readonly requests: string[];
  close(): Promise<void>;
}

export interface FakeHubOptions {
  /** Answer every model file with this HTML page instead. */
  html?: boolean;
  /** Cut the weights file short. */
  truncateWeights?: boolean;
}

export async function startFakeHub(options: FakeHubOptions = {}): Promise<FakeHub> {
  const files = tinyModelFiles();
  const prefix = `/${MODEL_ID}/resolve/main/`;
  const requests: string[] = [];
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://hub').pathname);
    requests.push(path);
    let body = path.startsWith(prefix) ? files.get(path.slice(prefix.length)) : undefined;
    if (!body) {
      response.writeHead(404).end('not found');
      return;
    }
    if (options.html) body = new TextEncoder().encode('<!doctype html><title>Sign in</title>');
    else if (options.truncateWeights && path.endsWith('.onnx')) body = body.subarray(0, body.length / 2);
    response.writeHead(200, {
      'content-type': 'application/octet-stream',
      'content-length': String(body.length),
      'access-control-allow-origin': '*',
    });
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
