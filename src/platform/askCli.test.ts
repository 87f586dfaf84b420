import { afterEach, describe, expect, it } from 'vitest';
import { askCliStream, cancelAskCli, type StreamEvent } from './askCli';
import { itemAt } from '../lib';

type Send = (channelId: number, message: unknown) => void;

// A stand-in for the host's injected bridge: it sees the arguments as they go over the wire.
function installHost(answer: (cmd: string, args: Record<string, unknown>, send: Send) => unknown) {
  const channels: Array<(message: unknown) => void> = [];
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  (globalThis as { __TAVIK__?: unknown }).__TAVIK__ = {
    channel: (onMessage: (message: unknown) => void) => channels.push(onMessage),
    invoke: async (cmd: string, args: Record<string, unknown>) => {
      const wire = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      calls.push({ cmd, args: wire });
      return answer(cmd, wire, (id, message) => itemAt(channels, id - 1)(message));
    },
  };
  return calls;
}

describe('the tool bridge commands', () => {
  afterEach(() => delete (globalThis as { __TAVIK__?: unknown }).__TAVIK__);

  it('starts a run with the keys the host reads and hands its events over in order', async () => {
    const sent: StreamEvent[] = [
      { kind: 'chunk', data: '答' },
      { kind: 'chunk', data: '案' },
      { kind: 'done', exit_code: 0 },
    ];
    const calls = installHost((_cmd, args, send) => {
      const channelId = Number(String(args.onEvent).replace('__CHANNEL__:', ''));
      for (const event of sent) send(channelId, event);
      return null;
    });
    const received: StreamEvent[] = [];

    const answer = await askCliStream({
      provider: 'codex',
      model: null,
      prompt: 'p',
      reqId: 'id-1',
      onEvent: (event) => received.push(event),
    });

    expect(answer).toBeNull();
    expect(calls).toEqual([
      {
        cmd: 'ask_cli_stream',
        args: { provider: 'codex', model: null, prompt: 'p', reqId: 'id-1', onEvent: '__CHANNEL__:1' },
      },
    ]);
    expect(received).toEqual(sent);
  });

  it('cancels by request id', async () => {
    const calls = installHost(() => null);
    await expect(cancelAskCli('id-1')).resolves.toBeNull();
    expect(calls).toEqual([{ cmd: 'cancel_ask_cli', args: { reqId: 'id-1' } }]);
  });
});
