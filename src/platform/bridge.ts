// The page's one door to the desktop host. The host injects window.__TAVIK__ before the page's
// scripts run; in a plain browser it is absent and the page runs without a host.

interface HostBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  channel(onMessage: (message: unknown) => void): number;
}

function hostBridge(): HostBridge | undefined {
  return (globalThis as { __TAVIK__?: HostBridge }).__TAVIK__;
}

export function isDesktopHost(): boolean {
  return hostBridge() !== undefined;
}

/**
 * Calls a host command with its camelCase arguments. Resolves with the command's JSON answer;
 * rejects with an Error whose message is the host's error text, so toasts show that text as it is.
 */
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(new Error(`no desktop host for command ${cmd}`));
  return (bridge.invoke(cmd, args) as Promise<T>).catch((reason: unknown) => {
    throw reason instanceof Error ? reason : new Error(String(reason));
  });
}

/**
 * The receiving end of a stream: pass it as an argument value and the host sends its messages, in
 * order, to onmessage while the command runs.
 */
export class Channel<T> {
  onmessage: (message: T) => void;
  private readonly id: number;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage;
    this.id = hostBridge()?.channel((message) => this.onmessage(message as T)) ?? 0;
  }

  /** How the host recognises a channel among the arguments. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}
