// The host's command-line tool bridge: one run of claude or codex on a prompt, its output streamed
// back as events, and cancelling a run by its request id.
import { Channel, invoke } from './bridge';

/**
 * One record of a run's stream. A run ends with one "done", one "exit" (the tool failed: its code
 * and the last meaningful line of its standard error) or one "error" (the host failed).
 */
export type StreamEvent =
  | { kind: 'chunk'; data: string }
  | { kind: 'done'; exit_code: number | null }
  | { kind: 'exit'; exit_code: number; last_line: string }
  | { kind: 'error'; message: string };

export interface AskCliStreamRequest {
  /** "claude" or "codex"; any other text fails the run. */
  provider: string;
  /** Used by codex only; null or blank runs its default model. */
  model: string | null;
  prompt: string;
  /** The key under which cancelAskCli finds the run. */
  reqId: string;
  onEvent: (event: StreamEvent) => void;
}

/**
 * Runs the tool; its events reach onEvent while it runs. Resolves with null once the tool has
 * ended, also after an "exit" event for a non-zero exit; rejects with an Error carrying the host's text when the run
 * could not start or be fed.
 */
export function askCliStream({ provider, model, prompt, reqId, onEvent }: AskCliStreamRequest): Promise<null> {
  return invoke<null>('ask_cli_stream', { provider, model, prompt, reqId, onEvent: new Channel<StreamEvent>(onEvent) });
}

/** Kills the run's whole process tree; resolves with null also when no such run is going. */
export function cancelAskCli(reqId: string): Promise<null> {
  return invoke<null>('cancel_ask_cli', { reqId });
}
