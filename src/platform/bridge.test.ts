import { readFileSync } from 'node:fs';
import { createContext, runInContext } from 'node:vm';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Channel, invoke, isDesktopHost } from './bridge';

const bootstrapSource = readFileSync(new URL('../../host/src/lib/bootstrap.js', import.meta.url), 'utf8');

interface Bootstrap {
  deliver(batch: [number, unknown][], released?: number[]): void;
  openChannels(): number;
}

/**
 * Runs the host's injected bootstrap in a fresh realm whose message handler answers like the host:
 * `host` gets the posted call and returns the reply text (or throws, as WebKit does on failure).
 */
function startHost(
  host: (call: { token: string; cmd: string; args: Record<string, unknown> }, text: string) => string,
) {
  const realm: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        tavik: {
          postMessage: (text: string) => new Promise((resolve) => resolve(host(JSON.parse(text), text))),
        },
      },
    },
  };
  realm.window = realm;
  createContext(realm);
  runInContext(bootstrapSource.replace('__TAVIK_HANDLER__', '"tavik"').replace('__TAVIK_TOKEN__', '"s3cret"'), realm);
  vi.stubGlobal('__TAVIK__', realm.__TAVIK__);
  return realm.__TAVIK__ as Bootstrap;
}

const ok = (value: unknown) => JSON.stringify({ ok: value });

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the page bridge', () => {
  it('runs without a host in a plain browser', async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(invoke('system_accent')).rejects.toEqual(new Error('no desktop host for command system_accent'));
  });

  it('sends the command with its secret and resolves with the answer', async () => {
    const calls: unknown[] = [];
    startHost((call) => {
      calls.push(call);
      return ok({ echoed: call.args });
    });
    expect(isDesktopHost()).toBe(true);
    expect(await invoke('fs.exists', { path: '/tmp/vellora' })).toEqual({ echoed: { path: '/tmp/vellora' } });
    expect(await invoke('system_accent')).toEqual({ echoed: {} });
    expect(calls).toEqual([
      { token: 's3cret', cmd: 'fs.exists', args: { path: '/tmp/vellora' } },
      { token: 's3cret', cmd: 'system_accent', args: {} },
    ]);
  });

  it("rejects with an Error carrying the host's text", async () => {
    startHost((call) => {
      if (call.cmd === 'broken') throw new Error('handler gone');
      return JSON.stringify({ error: `Command ${call.cmd} not found` });
    });
    await expect(invoke('nope')).rejects.toEqual(new Error('Command nope not found'));
    await expect(invoke('broken')).rejects.toEqual(new Error('handler gone'));
    await expect(invoke('cyclic', { big: 1n })).rejects.toThrow(/BigInt/);
  });

  it('never sends a lone surrogate, and leaves everything else as it was', async () => {
    let received: Record<string, unknown> = {};
    let sent = '';
    startHost((call, text) => {
      received = call.args;
      sent = text;
      return ok(null);
    });
    await invoke('test_echo', {
      lone: 'a\ud800b',
      trailing: 'x\udfff',
      pair: '卡😀',
      escapedText: '\\ud800',
      backslashThenLone: '\\\ud83d',
      ['key\udc00']: 1,
    });
    expect(received).toEqual({
      lone: 'a\ufffdb',
      trailing: 'x\ufffd',
      pair: '卡😀',
      escapedText: '\\ud800',
      backslashThenLone: '\\\ufffd',
      ['key\ufffd']: 1,
    });
    // Whatever the host's strict JSON reader sees has no \ud800-\udfff escape left.
    expect(sent).not.toMatch(/(?<!\\)(?:\\\\)*\\ud[89a-f]/i);
  });

  it('delivers channel messages in order to their channels', async () => {
    let args: Record<string, unknown> = {};
    const bootstrap = startHost((_call, text) => {
      args = JSON.parse(text).args;
      return ok(null);
    });
    const first: unknown[] = [];
    const second: unknown[] = [];
    const a = new Channel<unknown>((m) => first.push(m));
    const b = new Channel<unknown>();
    b.onmessage = (m) => {
      if (m === 'boom') throw new Error('handler failed');
      second.push(m);
    };
    await invoke('ask_cli_stream', { onEvent: a, other: b });
    const idOf = (marker: unknown) => Number(String(marker).replace('__CHANNEL__:', ''));
    expect(args.onEvent).toMatch(/^__CHANNEL__:\d+$/);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    bootstrap.deliver([
      [idOf(args.onEvent), 1],
      [idOf(args.other), 'boom'],
      [9999, 'nobody'],
      [idOf(args.other), 'x'],
      [idOf(args.onEvent), 2],
    ]);
    expect(first).toEqual([1, 2]);
    expect(second).toEqual(['x']);
  });

  it('forgets the channels the host released, after delivering their last messages', () => {
    const bootstrap = startHost(() => ok(null));
    const seen: unknown[] = [];
    const a = Number(new Channel<unknown>((m) => seen.push(`a${m}`)).toJSON().split(':')[1]);
    const b = Number(new Channel<unknown>((m) => seen.push(`b${m}`)).toJSON().split(':')[1]);
    expect(bootstrap.openChannels()).toBe(2);
    bootstrap.deliver(
      [
        [a, 1],
        [b, 1],
      ],
      [a],
    );
    bootstrap.deliver(
      [
        [a, 2],
        [b, 2],
      ],
      [],
    );
    expect(seen).toEqual(['a1', 'b1', 'b2']);
    expect(bootstrap.openChannels()).toBe(1);
  });

  it('cannot be replaced by page scripts', () => {
    const bootstrap = startHost(() => ok(null));
    expect(() => {
      'use strict';
      (bootstrap as unknown as { deliver: unknown }).deliver = () => {};
    }).toThrow(TypeError);
  });
});
