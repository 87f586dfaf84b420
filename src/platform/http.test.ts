import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './bridge';
import { hostFetch } from './http';
import { itemAt } from '../lib';

vi.mock('./bridge', () => ({ invoke: vi.fn(), Channel: class {} }));
const invokeMock = vi.mocked(invoke);

const b64 = (text: string) => Buffer.from(text).toString('base64');

// Plays the host's side of one request: its head, then the body pieces, each read waiting until
// the test lets it through when `gate` is set.
function fakeHost(head: object, pieces: string[], options: { gate?: Promise<void>; failSend?: string } = {}) {
  const calls: [string, Record<string, unknown>][] = [];
  let cancelled = false;
  invokeMock.mockImplementation(async (command, args = {}) => {
    calls.push([command, args]);
    switch (command) {
      case 'http.fetch':
        return 9;
      case 'http.fetch_send':
        if (options.failSend) throw new Error(options.failSend);
        return head;
      case 'http.fetch_read_body':
        await options.gate;
        if (cancelled) throw new Error('request cancelled');
        return pieces.length > 0 ? b64(pieces.shift()!) : null;
      case 'http.fetch_cancel':
      case 'http.fetch_cancel_body':
        cancelled = true;
        return null;
    }
    throw new Error(`unexpected ${command}`);
  });
  return { calls, commands: () => calls.map(([c]) => c) };
}

const ok = {
  status: 200,
  statusText: 'OK',
  url: 'https://api.test/v1/chat/completions',
  headers: [['content-type', 'text/event-stream']],
};

describe('hostFetch', () => {
  beforeEach(() => {
    invokeMock.mockReset();
  });

  it('sends method, address, headers and body, and answers status, headers and the whole body', async () => {
    const host = fakeHost(ok, ['data: {"a":', '1}\n\ndata: [DONE]\n']);
    const response = await hostFetch('https://api.test/v1/chat/completions', {
      method: 'POST',
      headers: { Authorization: 'Bearer k', 'Content-Type': 'application/json' },
      body: JSON.stringify({ model: 'm', stream: true }),
    });
    expect(host.calls[0]).toEqual([
      'http.fetch',
      {
        method: 'POST',
        url: 'https://api.test/v1/chat/completions',
        headers: expect.arrayContaining([
          ['authorization', 'Bearer k'],
          ['content-type', 'application/json'],
        ]),
        body: b64('{"model":"m","stream":true}'),
      },
    ]);
    expect(response.status).toBe(200);
    expect(response.statusText).toBe('OK');
    expect(response.url).toBe('https://api.test/v1/chat/completions');
    expect(response.headers.get('Content-Type')).toBe('text/event-stream');
    expect(await response.text()).toBe('data: {"a":1}\n\ndata: [DONE]\n');
  });

  it('hands the body out piece by piece as the host answers', async () => {
    fakeHost(ok, ['第一段', '第二段']);
    const reader = (await hostFetch('https://api.test/')).body!.getReader();
    const decoder = new TextDecoder();
    const first = await reader.read();
    expect(decoder.decode(first.value)).toBe('第一段');
    expect(decoder.decode((await reader.read()).value)).toBe('第二段');
    expect((await reader.read()).done).toBe(true);
  });

  it('sends a form body as multipart bytes with its boundary', async () => {
    const host = fakeHost(ok, []);
    const form = new FormData();
    form.append('model', 'whisper-1');
    form.append('file', new Blob([new Uint8Array([0, 255, 1])], { type: 'audio/webm' }), 'voice.webm');
    await hostFetch('https://api.test/audio/transcriptions', { method: 'POST', body: form });
    const args = itemAt(host.calls, 0)[1] as { headers: [string, string][]; body: string };
    const contentType = new Map(args.headers).get('content-type')!;
    expect(contentType).toMatch(/^multipart\/form-data; boundary=/);
    const sent = Buffer.from(args.body, 'base64');
    expect(sent.includes(Buffer.from([0, 255, 1]))).toBe(true);
    expect(sent.toString('latin1')).toContain(contentType.split('boundary=')[1]);
  });

  it('passes a host refusal through unchanged', async () => {
    fakeHost(ok, [], { failSend: '不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/' });
    await expect(hostFetch('http://nas.lan.invalid/')).rejects.toEqual(
      new Error('不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/'),
    );
  });

  it('aborting in the middle of the body cancels the request and fails the pending read', async () => {
    let release!: () => void;
    const host = fakeHost(ok, ['a', 'b'], { gate: new Promise((resolve) => (release = resolve)) });
    const controller = new AbortController();
    const response = await hostFetch('https://api.test/', { signal: controller.signal });
    const reading = response.text();
    controller.abort();
    release();
    await expect(reading).rejects.toMatchObject({ name: 'AbortError' });
    expect(host.commands()).toContain('http.fetch_cancel');
  });

  it('an aborted signal fails before anything is sent', async () => {
    const host = fakeHost(ok, []);
    const controller = new AbortController();
    controller.abort();
    await expect(hostFetch('https://api.test/', { signal: controller.signal })).rejects.toMatchObject({
      name: 'AbortError',
    });
    expect(host.calls).toEqual([]);
  });

  it('gives statuses without a body no body and lets the host drop the transfer', async () => {
    const host = fakeHost({ ...ok, status: 204, statusText: 'No Content', headers: [] }, []);
    const response = await hostFetch('https://api.test/', { method: 'DELETE' });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    expect(host.commands()).toEqual(['http.fetch', 'http.fetch_send', 'http.fetch_cancel']);
  });

  it('cancelling the body stream cancels the body on the host', async () => {
    const host = fakeHost(ok, ['a', 'b', 'c']);
    const response = await hostFetch('https://api.test/');
    const reader = response.body!.getReader();
    await reader.read();
    await reader.cancel();
    expect(host.commands()).toContain('http.fetch_cancel_body');
  });
});
