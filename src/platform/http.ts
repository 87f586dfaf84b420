// Requests made by the host's HTTP client, shaped like the browser's fetch. The host performs only
// https requests, and plain http to localhost or 127.0.0.1; it follows redirects itself, checking
// every hop. The body is pulled piece by piece while it streams.
import { base64ToBytes, bytesToBase64 } from '../lib';
import { invoke } from './bridge';

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
}

// Statuses whose responses carry no body, which Response refuses to be given one.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

// A response dropped unread (a 429, say) would keep its transfer open in the host.
const abandoned = new FinalizationRegistry<number>((rid) => {
  void invoke('http.fetch_cancel', { rid }).catch(() => {});
});

function cancelled(signal: AbortSignal | null | undefined, error: unknown): unknown {
  return signal?.aborted ? signal.reason : error;
}

/**
 * Sends the request through the host. Rejects with an Error carrying the host's text when the address is outside its
 * scope or the request fails, and with the signal's reason once the signal has aborted.
 */
export async function hostFetch(input: string | URL, init: RequestInit = {}): Promise<Response> {
  const signal = init.signal;
  signal?.throwIfAborted();
  // Request serialises every kind of body (text, bytes, form data) and fills in its content type.
  const request = new Request(input, { ...init, signal: undefined });
  const body = new Uint8Array(await request.arrayBuffer());
  const rid = await invoke<number>('http.fetch', {
    method: request.method,
    url: request.url,
    headers: [...request.headers],
    body: body.length > 0 ? bytesToBase64(body) : null,
  });

  let finished = false;
  const finish = () => {
    finished = true;
    signal?.removeEventListener('abort', abort);
  };
  const abort = () => {
    if (!finished) void invoke('http.fetch_cancel', { rid }).catch(() => {});
  };
  signal?.addEventListener('abort', abort, { once: true });
  if (signal?.aborted) abort();

  let head: ResponseHead;
  try {
    head = await invoke<ResponseHead>('http.fetch_send', { rid });
  } catch (error) {
    finish();
    throw cancelled(signal, error);
  }
  if (head.status < 200 || head.status > 599) {
    abort();
    finish();
    throw new TypeError(`unsupported HTTP status ${head.status}`);
  }

  const hasBody = !NULL_BODY_STATUSES.has(head.status) && request.method !== 'HEAD';
  if (!hasBody) {
    void invoke('http.fetch_cancel', { rid }).catch(() => {});
    finish();
  }
  const stream = hasBody
    ? new ReadableStream<Uint8Array<ArrayBuffer>>({
        async pull(controller) {
          try {
            const piece = await invoke<string | null>('http.fetch_read_body', { rid });
            if (piece === null) {
              finish();
              abandoned.unregister(stream!);
              controller.close();
            } else {
              controller.enqueue(base64ToBytes(piece));
            }
          } catch (error) {
            finish();
            abandoned.unregister(stream!);
            controller.error(cancelled(signal, error));
          }
        },
        cancel() {
          if (!finished) void invoke('http.fetch_cancel_body', { rid }).catch(() => {});
          finish();
          abandoned.unregister(stream!);
        },
      })
    : null;
  if (stream) abandoned.register(stream, rid, stream);

  const response = new Response(stream, { status: head.status, statusText: head.statusText, headers: head.headers });
  Object.defineProperty(response, 'url', { value: head.url });
  return response;
}
