// An OpenAI-compatible endpoint on 127.0.0.1 for tests. The chat prompt or model name (for the
// model list, the first path segment of the base address) names what it does, so one table of
// cases runs through every HTTP client the page uses.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeEndpoint {
  /** http://127.0.0.1:port */
  origin: string;
  /** A second origin on another port, the target of the redirect case. */
  otherOrigin: string;
  /** The Authorization header of each request, by path, in arrival order. */
  authorizations: Array<{ path: string; authorization: string | null }>;
  /** The prompt of each chat request, in arrival order. */
  prompts: string[];
  /** The parts of each transcription form, in order, with the uploaded file's name. */
  transcriptions: Array<{ parts: string[]; fileName: string }>;
  /** Requests that stalled and whose connection the client has since closed. */
  stalledClosed(): number;
  close(): Promise<void>;
}

const sse = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;
const ROLE_ONLY = `data: ${JSON.stringify({ choices: [{ delta: { role: 'assistant' } }] })}\n\n`;

type Write = (res: ServerResponse, prompt: string) => Promise<void> | void;

const pause = () => new Promise((resolve) => setTimeout(resolve, 5));

/** Writes pieces until the client goes away: a body without end. */
function endless(res: ServerResponse, piece: string) {
  const more = () => {
    if (!res.destroyed) res.write(piece, () => setImmediate(more));
  };
  more();
}

async function writeAll(res: ServerResponse, pieces: Array<string | Buffer>) {
  for (const piece of pieces) {
    res.write(piece);
    await pause();
  }
  res.end();
}

function streamHead(res: ServerResponse) {
  res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
}

/** A proxy's sign-in page: its title is all of it the user may see. */
export const HTML_PAGE =
  '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Sign in &amp; continue</title>' +
  '<style>body{color:red}</style></head><body><h1>Welcome</h1><script>alert(1)</script></body></html>';

/** The moment the 429 case says its limit resets: 2100-01-02 00:00 UTC, in seconds. */
export const RESET_EPOCH_S = '4102531200';

const UTF8_SPLIT = Buffer.from(sse('中文'));
const splitAt = UTF8_SPLIT.indexOf(Buffer.from('中')) + 1;

/** The short ids of the related cards a prompt lists. */
const shortIdsIn = (prompt: string) => [...prompt.matchAll(/### 卡片 \[(\w{6})\]/g)].map((m) => m[1] ?? '');

/** Chat answers by prompt. */
const CHAT: Record<string, Write> = {
  /** One piece every 30 ms until the client goes away. */
  drip: (res) => {
    streamHead(res);
    const more = () => {
      if (!res.destroyed) res.write(sse('字'), () => setTimeout(more, 30));
    };
    more();
  },
  /** Names the first related card by its short id. */
  cite: (res, prompt) => {
    streamHead(res);
    return writeAll(res, [sse(`見 [[${shortIdsIn(prompt)[0] ?? 'none'}]]。`), 'data: [DONE]\n\n']);
  },
  /** Picks every related card, with a reason over two lines. */
  picks: (res, prompt) => {
    streamHead(res);
    const picks = shortIdsIn(prompt).map((id) => ({ id, reason: `理由 ${id}\n第二行`, strength: '強' }));
    return writeAll(res, [sse('好的:' + JSON.stringify(picks)), 'data: [DONE]\n\n']);
  },
  /** A reply longer than any result line shows, with an emoji across the cut. */
  'long-reply': (res) => {
    streamHead(res);
    return writeAll(res, [sse('a'.repeat(59) + '😀' + 'tail'), 'data: [DONE]\n\n']);
  },
  blank: (res) => {
    streamHead(res);
    return writeAll(res, [sse('  \n '), 'data: [DONE]\n\n']);
  },
  plain: (res) => {
    streamHead(res);
    return writeAll(res, [ROLE_ONLY, sse('你好'), sse(',世界'), 'data: [DONE]\n\n']);
  },
  crlf: (res) => {
    streamHead(res);
    const text = [
      ': ping',
      'event: message',
      'id: 1',
      `data:${JSON.stringify({ choices: [{ delta: { content: '你好' } }] })}`,
      '',
      ': ping',
      `data: ${JSON.stringify({ choices: [{ delta: { content: ',世界' } }] })}`,
      '',
      'data:[DONE]',
      '',
      '',
    ].join('\r\n');
    return writeAll(res, [text.slice(0, 17), text.slice(17, 60), text.slice(60)]);
  },
  'split-utf8': (res) => {
    streamHead(res);
    return writeAll(res, [UTF8_SPLIT.subarray(0, splitAt), UTF8_SPLIT.subarray(splitAt), 'data: [DONE]\n\n']);
  },
  'no-done': (res) => {
    streamHead(res);
    return writeAll(res, [
      sse('收到'),
      sse('的字'),
      `data: ${JSON.stringify({ choices: [{ delta: { content: '丟掉' } }] })}`,
    ]);
  },
  'bad-json': (res) => {
    streamHead(res);
    return writeAll(res, ['data: {nope\n\n', 'data: 42\n\ndata: {"choices":[]}\n\n', sse('ok'), 'data: [DONE]\n\n']);
  },
  'after-done': (res) => {
    streamHead(res);
    return writeAll(res, [sse('到此'), 'data: [DONE]\n\n', sse('不算')]);
  },
  json: (res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ choices: [{ message: { role: 'assistant', content: '整份' } }] }));
  },
  '#429': (res) => {
    res.writeHead(429, 'Too Many Requests', { 'Content-Type': 'text/plain' });
    // An endless body: the page must not read it.
    endless(res, 'x'.repeat(16_384));
  },
  '#500': (res) => {
    res.writeHead(500, 'Internal Server Error');
    res.end();
  },
  '#500-long': (res) => {
    res.writeHead(500, 'Internal Server Error', { 'Content-Type': 'text/plain' });
    res.end('錯'.repeat(199) + '😀' + 'tail');
  },
  '#500-text': (res) => {
    res.writeHead(503, 'Service Unavailable', { 'Content-Type': 'text/plain' });
    res.end('\nupstream connect error or disconnect/reset before headers\nreset reason: overflow');
  },
  '#html': (res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(HTML_PAGE);
  },
  '#401': (res) => {
    res.writeHead(401, 'Unauthorized', { 'Content-Type': 'application/json' });
    res.end(
      JSON.stringify({
        error: {
          message:
            'Incorrect API key provided: sk-test. You can find your API key at https://platform.openai.com/account/api-keys.',
          type: 'invalid_request_error',
          code: 'invalid_api_key',
        },
      }),
    );
  },
  '#403': (res) => {
    res.writeHead(403, 'Forbidden', { 'Content-Type': 'text/html' });
    res.end(
      '<html>\r\n<head><title>403 Forbidden</title></head>\r\n<body><center><h1>403 Forbidden</h1></center></body></html>',
    );
  },
  '#404': (res) => {
    res.writeHead(404, 'Not Found', { 'Content-Type': 'application/json' });
    res.end('{"error":{"message":"The model `fake-model` does not exist","type":"invalid_request_error"}}');
  },
  '#429-reset': (res) => {
    res.writeHead(429, 'Too Many Requests', { 'Content-Type': 'application/json', 'x-ratelimit-reset': RESET_EPOCH_S });
    res.end('{"error":{"message":"Rate limit reached"}}');
  },
  '#not-json': (res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end('Hello from the proxy\nsecond line');
  },
  '#empty': (res) => {
    res.writeHead(200, { 'Content-Type': 'text/event-stream' });
    res.end();
  },
  '#error-doc': (res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end('{"error":{"message":"context length exceeded"}}');
  },
  'cut-silent': (res) => {
    streamHead(res);
    return writeAll(res, [ROLE_ONLY]);
  },
  'finish-no-done': (res) => {
    streamHead(res);
    const last = `data: ${JSON.stringify({ choices: [{ delta: {}, finish_reason: 'stop' }] })}\n\n`;
    return writeAll(res, [sse('完整'), last]);
  },
  '#500-endless': (res) => {
    res.writeHead(500, 'Internal Server Error', { 'Content-Type': 'text/plain' });
    endless(res, 'e'.repeat(16_384));
  },
  '#json': (res) => {
    res.writeHead(400, 'Bad Request', { 'Content-Type': 'application/json' });
    res.end('{"error":{"message":"model not found"}}');
  },
  'long-line': (res) => {
    streamHead(res);
    const chunk = 'a'.repeat(64 * 1024);
    let sent = 0;
    const more = () => {
      if (res.destroyed || sent > 2 * 1024 * 1024) return res.end();
      sent += chunk.length;
      res.write(sent === chunk.length ? sse('開頭') + 'data: ' + chunk : chunk, () => setImmediate(more));
    };
    more();
  },
  'huge-answer': (res) => {
    streamHead(res);
    const piece = sse('字'.repeat(8000));
    let sent = 0;
    const more = () => {
      if (res.destroyed || sent > 6 * 1024 * 1024) return res.end();
      sent += piece.length;
      res.write(piece, () => setImmediate(more));
    };
    more();
  },
};

/** Model lists by the first path segment of the base address. */
const MODELS: Record<string, unknown> = {
  plain: ['gpt-b', ' gpt-a ', 'gpt-c'],
  created: {
    data: [{ id: 'old', created: 1 }, { id: 'none-1' }, { id: 'new', created: 3 }, 'none-2', { id: 'mid', created: 2 }],
  },
  repeats: { data: [{ id: 'a' }, { id: 'b', created: 5 }, { id: 'a', created: 9 }, { id: '  ' }, { id: 7 }, null, ''] },
  empty: { data: [] },
};

export async function startFakeEndpoint(): Promise<FakeEndpoint> {
  const authorizations: FakeEndpoint['authorizations'] = [];
  const transcriptions: FakeEndpoint['transcriptions'] = [];
  const prompts: string[] = [];
  let stalledClosed = 0;
  const cors = {
    'Access-Control-Allow-Origin': '*',
    'Access-Control-Allow-Headers': 'authorization, content-type',
    'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
    'Access-Control-Expose-Headers': 'x-ratelimit-reset',
  };

  const handle = async (req: IncomingMessage, res: ServerResponse, origin: () => string) => {
    for (const [name, value] of Object.entries(cors)) res.setHeader(name, value);
    if (req.method === 'OPTIONS') return res.writeHead(204).end();
    const url = new URL(req.url ?? '/', origin());
    authorizations.push({ path: url.pathname, authorization: req.headers.authorization ?? null });
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    const body = Buffer.concat(chunks);
    const scenario = url.pathname.split('/')[1] ?? '';

    if (scenario === 'redirect') {
      const target = `${otherOrigin}/plain${url.pathname.slice('/redirect'.length)}`;
      return res.writeHead(307, { Location: target }).end();
    }
    if (url.pathname.endsWith('/models')) {
      if (scenario === 'not-json') return res.writeHead(200).end('{"data": [');
      if (scenario === 'html') return res.writeHead(200, { 'Content-Type': 'text/html' }).end(HTML_PAGE);
      if (scenario === 'denied') {
        return res.writeHead(401, { 'Content-Type': 'application/json' }).end('{"error":{"message":"Invalid token"}}');
      }
      if (scenario === 'many') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        return res.end(JSON.stringify({ data: Array.from({ length: 100_000 }, (_, i) => ({ id: `model-${i}` })) }));
      }
      if (scenario === 'huge') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        return endless(res, '["' + 'm'.repeat(65_536) + '",');
      }
      if (scenario === 'stall') return res.writeHead(200).flushHeaders();
      res.writeHead(200, { 'Content-Type': 'application/json' });
      return res.end(JSON.stringify(MODELS[scenario] ?? MODELS.plain));
    }
    if (url.pathname.endsWith('/audio/transcriptions')) {
      const form = await new Request('http://x/', {
        method: 'POST',
        headers: { 'content-type': req.headers['content-type'] ?? '' },
        body,
      }).formData();
      const file = form.get('file') as File;
      transcriptions.push({ parts: [...form.keys()], fileName: file.name });
      if (scenario === 'unauthorized') return res.writeHead(401).end('拒'.repeat(300));
      if (scenario === 'no-route')
        return res.writeHead(404, 'Not Found', { 'Content-Type': 'text/html' }).end(HTML_PAGE);
      if (scenario === 'empty-text') return res.writeHead(200).end('{"text":"  "}');
      res.writeHead(200, { 'Content-Type': 'application/json' });
      return res.end(
        JSON.stringify({
          text: `${file.name} ${file.size} ${String(form.get('model'))} ${String(form.get('language'))}`,
        }),
      );
    }
    const chat = JSON.parse(body.toString() || '{}') as { model?: string; messages?: Array<{ content: string }> };
    const prompt = chat.messages?.[0]?.content ?? '';
    prompts.push(prompt);
    if (prompt.startsWith('#stall')) {
      res.writeHead(200, { 'Content-Type': 'text/event-stream' }).flushHeaders();
      res.on('close', () => (stalledClosed += 1));
      return;
    }
    const write = CHAT[prompt] ?? CHAT[chat.model ?? ''] ?? CHAT.plain!;
    await write(res, prompt);
  };

  const listen = (server: Server) =>
    new Promise<string>((resolve) =>
      server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}`)),
    );
  let origin = '';
  let otherOrigin = '';
  const main = createServer((req, res) => void handle(req, res, () => origin));
  const other = createServer((req, res) => void handle(req, res, () => otherOrigin));
  origin = await listen(main);
  otherOrigin = await listen(other);
  return {
    origin,
    otherOrigin,
    authorizations,
    transcriptions,
    prompts,
    stalledClosed: () => stalledClosed,
    close: async () => {
      for (const server of [main, other]) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
      }
    },
  };
}
