import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './bridge';
import { emit, listen } from './event';
import { onCloseRequested, setWindowTheme } from './window';

// Channels the page made, so a test can play the host sending on them.
const channels: { onmessage: (message: unknown) => void }[] = [];
vi.mock('./bridge', () => ({
  invoke: vi.fn(),
  Channel: class {
    constructor(public onmessage: (message: unknown) => void) {
      channels.push(this);
    }
  },
}));
const invokeMock = vi.mocked(invoke);

function hostSends(payload: unknown) {
  channels.at(-1)!.onmessage({ event: 'close-requested', id: 7, payload });
}

describe('window and events', () => {
  beforeEach(() => {
    invokeMock.mockReset();
    invokeMock.mockImplementation(async (command) => (command === 'event.listen' ? 7 : null));
    channels.length = 0;
  });

  it('listens over a channel and unlistens by the id the host gave', async () => {
    const payloads: unknown[] = [];
    const unlisten = await listen('tick', (payload) => payloads.push(payload));
    expect(invokeMock).toHaveBeenCalledWith('event.listen', { event: 'tick', handler: channels[0] });
    hostSends({ n: 1 });
    hostSends(null);
    expect(payloads).toEqual([{ n: 1 }, null]);
    unlisten();
    expect(invokeMock).toHaveBeenLastCalledWith('event.unlisten', { event: 'tick', eventId: 7 });
    await emit('tick');
    expect(invokeMock).toHaveBeenLastCalledWith('event.emit', { event: 'tick', payload: null });
  });

  it.each([
    ['a handler that keeps the window', true, 0],
    ['a handler that lets it go', false, 1],
  ])('destroys the window after %s only when it did not prevent it', async (_name, prevent, destroys) => {
    await onCloseRequested((request) => {
      if (prevent) request.preventDefault();
    });
    expect(invokeMock).toHaveBeenCalledWith('event.listen', expect.objectContaining({ event: 'close-requested' }));
    hostSends(null);
    await vi.waitFor(
      () => expect(invokeMock.mock.calls.filter(([c]) => c === 'window.destroy')).toHaveLength(destroys),
      { timeout: 10_000 },
    );
  });

  it.each([['light'], ['dark'], [null]] as const)('sets the window theme %s', async (theme) => {
    await setWindowTheme(theme);
    expect(invokeMock).toHaveBeenCalledWith('window.set_theme', { theme });
  });
});
