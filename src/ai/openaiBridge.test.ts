import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { useAiSettings } from './aiSettings';
import { askAi, TIMED_OUT } from './askAi';
import { askOpenAi, fetchModelList, testOpenAiConnection } from './openaiBridge';
import { caseCall, caseMismatch, ENDPOINT_CASES, type EndpointCase } from './testing/endpointCases';
import { startFakeEndpoint, type FakeEndpoint } from './testing/fakeEndpoint';

let endpoint: FakeEndpoint;
beforeAll(async () => {
  endpoint = await startFakeEndpoint();
});
afterAll(() => endpoint.close());

function configure(base: string, key = 'sk-test', model = 'fake-model') {
  const address = base.trim() === '' ? base : endpoint.origin + base.replace('{other}', endpoint.otherOrigin);
  useAiSettings
    .getState()
    .update({ provider: 'openai', openaiBaseUrl: address, openaiApiKey: key, openaiModel: model });
}

async function run(c: EndpointCase) {
  configure(c.base, c.key, c.model);
  const pieces: string[] = [];
  const { call, prompt } = caseCall(c);
  const request =
    call === 'models'
      ? fetchModelList()
      : call === 'testOpenAi'
        ? testOpenAiConnection()
        : askOpenAi(prompt, (p) => pieces.push(p));
  try {
    return { answer: await request, pieces };
  } catch (error) {
    return { error: (error as Error).message, pieces };
  }
}

describe('the OpenAI-compatible bridge through fetch', () => {
  it.each(ENDPOINT_CASES)('$name', async (c) => {
    expect(caseMismatch(c, await run(c))).toBeNull();
  });

  it('sends the key only where it belongs', async () => {
    endpoint.authorizations.length = 0;
    configure('/plain/v1', '  sk-trim  ');
    await fetchModelList();
    configure('/plain/v1', '');
    await fetchModelList();
    configure('/redirect/v1');
    await expect(askOpenAi('plain')).resolves.toBe('你好,世界');
    expect(endpoint.authorizations).toEqual([
      { path: '/plain/v1/models', authorization: 'Bearer sk-trim' },
      { path: '/plain/v1/models', authorization: null },
      { path: '/redirect/v1/chat/completions', authorization: 'Bearer sk-test' },
      // The other origin never sees the key.
      { path: '/plain/v1/chat/completions', authorization: null },
    ]);
  });

  it('sends the chat request the endpoint expects', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    configure('/v1/', ' sk-1 ', ' m1 ');
    await askOpenAi(' 問 ');
    const [url, init] = fetchSpy.mock.calls[0]!;
    expect(url).toBe(`${endpoint.origin}/v1/chat/completions`);
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer sk-1' });
    expect(JSON.parse(String(init?.body))).toEqual({
      model: 'm1',
      messages: [{ role: 'user', content: ' 問 ' }],
      stream: true,
    });
    fetchSpy.mockRestore();
  });

  it('fails with "已中止" when stopped by the time the body ends, and with the client error while waiting', async () => {
    configure('/v1');
    // A body that ignores the signal, as one already read through would.
    const done = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValueOnce(new Response('data: {"choices":[{"delta":{"content":"a"}}]}\n\ndata: [DONE]\n\n'));
    const late = new AbortController();
    await expect(askOpenAi('q', () => late.abort(), late.signal)).rejects.toThrow(/^已中止$/);
    done.mockRestore();

    const early = new AbortController();
    const pending = askOpenAi('#stall', undefined, early.signal);
    setTimeout(() => early.abort(), 50);
    await expect(pending).rejects.toThrow();
  });
});

describe('an endpoint that cannot be reached', () => {
  it("names the endpoint and the client's own reason", async () => {
    configure('/v1');
    // Port 9 (discard) has nobody listening on this machine.
    useAiSettings.getState().update({ openaiBaseUrl: 'http://127.0.0.1:9/v1' });
    for (const call of [() => askOpenAi('q'), () => fetchModelList()]) {
      await expect(call()).rejects.toThrow(/^連不上端點 127\.0\.0\.1:9:.+。請檢查網路連線與 Base URL。$/);
    }
  });
});

describe('a connection lost while the answer streams', () => {
  it('keeps the pieces already passed on and says the answer may be incomplete', async () => {
    configure('/v1');
    let stream!: ReadableStreamDefaultController<Uint8Array>;
    const body = new ReadableStream<Uint8Array>({ start: (controller) => void (stream = controller) });
    const fetchMock = vi.spyOn(globalThis, 'fetch').mockResolvedValueOnce(new Response(body));
    const pieces: string[] = [];
    const answer = askOpenAi('q', (piece) => {
      pieces.push(piece);
      stream.error(new Error('request to http://x/v1 failed: Connection reset by peer'));
    });
    stream.enqueue(new TextEncoder().encode('data: {"choices":[{"delta":{"content":"前半"}}]}\n\n'));
    await expect(answer).rejects.toThrow(
      /^與端點的連線在回答途中斷了\(Connection reset by peer\),收到的內容可能不完整,請再問一次。$/,
    );
    expect(pieces).toEqual(['前半']);
    fetchMock.mockRestore();
  });
});

describe('an endpoint that only keeps the connection alive', () => {
  afterEach(() => vi.useRealTimers());

  it('is ended by the watchdog: comments are no answer text', async () => {
    configure('/v1');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let stream!: ReadableStreamDefaultController<Uint8Array>;
    const push = (text: string) => stream.enqueue(new TextEncoder().encode(text));
    const body = new ReadableStream<Uint8Array>({ start: (controller) => void (stream = controller) });
    // Like fetch, an abort fails the pending read.
    vi.spyOn(globalThis, 'fetch').mockImplementationOnce(async (_url, init) => {
      init?.signal?.addEventListener('abort', () => stream.error(new Error('aborted')));
      return new Response(body, { headers: { 'Content-Type': 'text/event-stream' } });
    });
    const answer = askAi('q');
    answer.catch(() => {});
    for (let second = 0; second < 180; second += 15) {
      push(': ping\n\n');
      await vi.advanceTimersByTimeAsync(15_000);
    }
    await expect(answer).rejects.toThrow(TIMED_OUT);
    vi.restoreAllMocks();
  });
});

describe('the transcription endpoint of the fake', () => {
  it('reads the multipart form', async () => {
    const form = new FormData();
    form.append('file', new Blob([new Uint8Array(1234)], { type: 'audio/webm' }), 'speech.webm');
    form.append('model', 'whisper-1');
    form.append('language', 'zh');
    const response = await fetch(`${endpoint.origin}/v1/audio/transcriptions`, { method: 'POST', body: form });
    expect(await response.json()).toEqual({ text: 'speech.webm 1234 whisper-1 zh' });
  });
});

describe('inside the desktop host', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('turns the plain-text refusals of the host client into Errors with that text', async () => {
    const refusal = '不允許連線到這個網址(只能用 https,或本機的 http): http://127.0.0.2/v1/models';
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the host rejects with plain text
    vi.stubGlobal('__TAVIK__', { invoke: () => Promise.reject(refusal), channel: () => 1 });
    configure('/v1');
    useAiSettings.getState().update({ openaiBaseUrl: 'http://127.0.0.2/v1' });
    for (const call of [() => askOpenAi('q'), () => fetchModelList()]) {
      const error: unknown = await call().catch((e: unknown) => e);
      expect(error).toBeInstanceOf(Error);
      expect((error as Error).message).toBe(refusal);
    }
  });
});

describe('fixed time limits', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['the connection test', () => testOpenAiConnection(), 30_000, '連線逾時(30 秒沒有回應)', '/v1'],
    ['the model list', () => fetchModelList(), 20_000, '抓取逾時(20 秒沒有回應)', '/stall/v1'],
  ])('%s gives up after its limit', async (_name, call, ms, message, base) => {
    configure(base);
    useAiSettings.getState().update({ openaiModel: 'm' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    // An endpoint that never answers.
    const stall = vi
      .spyOn(globalThis, 'fetch')
      .mockImplementation(
        (_url, init) =>
          new Promise((_resolve, reject) =>
            init?.signal?.addEventListener('abort', () => reject(new Error('aborted by the time limit'))),
          ),
      );
    const result = call();
    result.catch(() => {});
    await vi.advanceTimersByTimeAsync(ms - 1);
    expect(stall.mock.calls[0]?.[1]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(result).rejects.toThrow(message);
    stall.mockRestore();
  });
});
