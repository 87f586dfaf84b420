import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StreamEvent } from '../platform';
import { AiUsageLimitError } from './aiErrors';
import { useAiSettings } from './aiSettings';
import { askClaude, askCodex, CLI_PREAMBLE, codexSink, testClaudeConnection, testCodexConnection } from './cliBridge';
import { NODE_HINT, NOT_LOGGED_IN } from './cliErrors';

interface Run {
  args: Record<string, unknown>;
  send(event: StreamEvent): void;
  answer(): void;
  fail(text: string): void;
}

// A stand-in for the host: each ask_cli_stream call becomes a run the test drives by hand.
function installHost() {
  const channels: Array<(message: unknown) => void> = [];
  const runs: Run[] = [];
  const cancels: string[] = [];
  vi.stubGlobal('window', globalThis);
  vi.stubGlobal('__TAVIK__', {
    channel: (onMessage: (message: unknown) => void) => channels.push(onMessage),
    invoke: (cmd: string, args: Record<string, unknown>) => {
      if (cmd === 'cancel_ask_cli') {
        cancels.push(String(args.reqId));
        // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the host rejects with plain text
        return Promise.reject('no such run');
      }
      const wire = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      const channel = channels[Number(String(wire.onEvent).split(':')[1]) - 1]!;
      return new Promise((resolve, reject) => {
        runs.push({ args: wire, send: channel, answer: () => resolve(null), fail: reject });
      });
    },
  });
  return { runs, cancels };
}

const line = (value: unknown) => JSON.stringify(value) + '\n';
const message = (text: string) => line({ type: 'item.completed', item: { type: 'agent_message', text } });

describe('the codex sink', () => {
  it.each([
    [
      'a line cut into three pieces',
      [message('全文').slice(0, 5), message('全文').slice(5, 20), message('全文').slice(20)],
      '全文',
      null,
      ['全文'],
    ],
    ['CRLF endings', [message('A').replace('\n', '\r\n')], 'A', null, ['A']],
    ['a last line without a line feed', [message('A').trimEnd()], 'A', null, ['A']],
    ['two messages', [message('A') + message('B')], 'AB', null, ['A', 'B']],
    [
      'noise changes nothing',
      [
        '\n  \nWARNING: not json\n',
        line({ type: 'turn.started' }),
        line([1]),
        line({ type: 'item.completed', item: { type: 'reasoning', text: 'x' } }),
      ],
      '',
      null,
      [],
    ],
    [
      'an error after a message',
      [message('A'), line({ type: 'turn.failed', error: { message: 'boom' } })],
      'A',
      'boom',
      ['A'],
    ],
    [
      'the later error wins',
      [line({ type: 'error', message: 'first' }), line({ type: 'error', error: { message: 'second' } })],
      '',
      'second',
      [],
    ],
    ['an error without words', [line({ type: 'error', message: '' })], '', 'codex 回報了錯誤但沒有訊息', []],
  ])('%s', (_name, pieces, text, error, chunks) => {
    const seen: string[] = [];
    const sink = codexSink((piece) => seen.push(piece));
    for (const piece of pieces) sink.push(piece);
    expect(sink.finish()).toEqual({ text, error });
    expect(seen).toEqual(chunks);
  });
});

describe('a command-line request', () => {
  let host: ReturnType<typeof installHost>;
  beforeEach(() => {
    host = installHost();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('refuses outside the desktop host', async () => {
    vi.unstubAllGlobals();
    await expect(askClaude('q')).rejects.toThrow('AI 功能只在桌面版提供');
  });

  it('streams claude output raw, behind the preamble, with no model', async () => {
    const seen: string[] = [];
    const answer = askClaude('問題', (piece) => seen.push(piece));
    const run = host.runs[0]!;
    expect(run.args).toMatchObject({ provider: 'claude', model: null, prompt: CLI_PREAMBLE + '問題' });
    run.send({ kind: 'chunk', data: ' 第一' });
    run.send({ kind: 'chunk', data: '段\n' });
    run.send({ kind: 'done', exit_code: 0 });
    run.answer();
    await expect(answer).resolves.toBe('第一段');
    expect(seen).toEqual([' 第一', '段\n']);
  });

  it('sends the codex model trimmed, and blanks as null', async () => {
    for (const [setting, sent] of [
      ['  o4-mini ', 'o4-mini'],
      ['   ', null],
    ] as const) {
      useAiSettings.getState().update({ codexModel: setting });
      void askCodex('q');
      expect(host.runs.at(-1)!.args.model).toBe(sent);
    }
  });

  it('fails a codex run that reported a failure although it exited with 0', async () => {
    const seen: string[] = [];
    const answer = askCodex('q', (piece) => seen.push(piece));
    const run = host.runs[0]!;
    run.send({
      kind: 'chunk',
      data: message('partial') + line({ type: 'turn.failed', error: { message: 'stream disconnected' } }),
    });
    run.send({ kind: 'done', exit_code: 0 });
    await expect(answer).rejects.toThrow(/^codex 回報錯誤:stream disconnected$/);
    expect(seen).toEqual(['partial']);
  });

  it.each([
    ['a short answer naming a limit', 'x'.repeat(280) + ' rate limit', AiUsageLimitError],
    ['a long answer naming a limit', 'x'.repeat(289) + ' rate limit', null],
  ])('%s', async (_name, text, kind) => {
    const answer = askClaude('q');
    host.runs[0]!.send({ kind: 'chunk', data: text });
    host.runs[0]!.send({ kind: 'done', exit_code: 0 });
    if (kind) await expect(answer).rejects.toBeInstanceOf(kind);
    else await expect(answer).resolves.toBe(text);
  });

  it('words an error event by the host text, or as a usage limit when the output names one', async () => {
    const plain = askClaude('q');
    host.runs[0]!.send({ kind: 'chunk', data: 'some output' });
    host.runs[0]!.send({ kind: 'error', message: 'claude exited with Some(1): bad flag' });
    await expect(plain).rejects.toThrow(/^claude exited with Some\(1\): bad flag$/);

    const limited = askClaude('q');
    host.runs[1]!.send({ kind: 'chunk', data: 'Claude usage limit reached' });
    host.runs[1]!.send({ kind: 'error', message: 'claude exited with Some(1)' });
    await expect(limited).rejects.toBeInstanceOf(AiUsageLimitError);
  });

  it.each([
    [
      'claude not logged in, said on its output',
      askClaude,
      'Not logged in · Please run /login\n',
      1,
      '',
      NOT_LOGGED_IN.claude,
    ],
    ['codex not logged in, said on its error output', askCodex, '', 1, 'Error: Not logged in', NOT_LOGGED_IN.codex],
    ['the last line of standard error', askClaude, 'partial', 2, 'boom', 'claude 執行失敗(結束碼 2):boom'],
    [
      'standard output when standard error is silent',
      askClaude,
      'API Error: 500\n\n',
      1,
      '',
      'claude 執行失敗(結束碼 1):API Error: 500',
    ],
    [
      "codex's own error event",
      askCodex,
      line({ type: 'turn.failed', error: { message: 'stream disconnected' } }),
      1,
      '',
      'codex 執行失敗(結束碼 1):stream disconnected',
    ],
    [
      'node missing',
      askClaude,
      '',
      127,
      "/usr/bin/env: 'node': No such file or directory",
      `claude 無法執行(結束碼 127):/usr/bin/env: 'node': No such file or directory\n${NODE_HINT}`,
    ],
    [
      '127 without "node" in lower case',
      askClaude,
      '',
      127,
      'Node missing',
      'claude 執行失敗(結束碼 127):Node missing',
    ],
    ['nothing said', askClaude, '', 3, '', 'claude 執行失敗(結束碼 3),沒有留下任何訊息。'],
    ['ended by a signal', askCodex, '', 143, '', 'codex 被系統中止了(結束碼 143),沒有留下任何訊息。'],
  ])('words a failed tool: %s', async (_name, ask, output, code, lastLine, expected) => {
    const answer = ask('q');
    if (output !== '') host.runs[0]!.send({ kind: 'chunk', data: output });
    host.runs[0]!.send({ kind: 'exit', exit_code: code, last_line: lastLine });
    const error = (await answer.catch((e: unknown) => e)) as Error;
    expect(error.message).toBe(expected);
    expect(error.message).not.toMatch(/Some\(|stderr=|backtrace/i);
  });

  it('takes a usage limit named by a failed tool as the usage limit', async () => {
    const answer = askClaude('q');
    host.runs[0]!.send({ kind: 'exit', exit_code: 1, last_line: 'Claude AI usage limit reached|4102531200' });
    await expect(answer).rejects.toMatchObject({ name: 'AiUsageLimitError', resetsAt: new Date(4102531200_000) });
  });

  it('passes a rejection of the host command on as an Error with its text', async () => {
    const answer = askClaude('q');
    host.runs[0]!.fail('spawn claude failed: No such file or directory (os error 2)');
    await expect(answer).rejects.toThrow(/^spawn claude failed: No such file or directory \(os error 2\)$/);
  });

  it('ends at once with "已取消" on abort, asks the host to kill the run, and still passes late output on', async () => {
    const seen: string[] = [];
    const controller = new AbortController();
    const answer = askClaude('q', (piece) => seen.push(piece), controller.signal);
    controller.abort();
    await expect(answer).rejects.toThrow(/^已取消$/);
    expect(host.cancels).toEqual([host.runs[0]!.args.reqId]);
    host.runs[0]!.send({ kind: 'chunk', data: 'late' });
    host.runs[0]!.send({ kind: 'done', exit_code: 0 });
    expect(seen).toEqual(['late']);
  });

  it('gives each request its own id and channel', async () => {
    const a = askClaude('a');
    const b = askClaude('b');
    const [runA, runB] = host.runs as [Run, Run];
    expect(runA.args.reqId).not.toBe(runB.args.reqId);
    runB.send({ kind: 'chunk', data: 'B' });
    runA.send({ kind: 'chunk', data: 'A' });
    runA.send({ kind: 'done', exit_code: 0 });
    runB.send({ kind: 'done', exit_code: 0 });
    await expect(Promise.all([a, b])).resolves.toEqual(['A', 'B']);
  });

  it.each([
    ['claude', testClaudeConnection, 30],
    ['codex', testCodexConnection, 60],
  ])('times the %s test out after its fixed limit', async (provider, test, seconds) => {
    vi.useFakeTimers();
    const result = test();
    result.catch(() => {});
    await vi.advanceTimersByTimeAsync(seconds * 1000 - 1);
    expect(host.cancels).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await expect(result).rejects.toThrow(`連線逾時(${seconds} 秒沒回應,可能是 ${provider} 沒安裝或卡在登入)`);
  });

  it('reports a test that got only blanks back', async () => {
    const result = testClaudeConnection();
    expect(host.runs[0]!.args.prompt).toBe(CLI_PREAMBLE + '請只回覆兩個字:「成功」');
    host.runs[0]!.send({ kind: 'chunk', data: ' \n ' });
    host.runs[0]!.send({ kind: 'done', exit_code: 0 });
    await expect(result).resolves.toBe('(連上了,但沒回內容)');
  });
});
