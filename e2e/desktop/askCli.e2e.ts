// The command-line tool bridge in the real program: a fake claude in the fresh home streams through
// the page's channel, a cancel ends its whole tree, and closing the program ends the trees still running.
import { existsSync, readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { installFakeTools } from './fakeTools';
import { waitFor, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();
let program: RunningProgram;

async function writeScript(name: string, body: string) {
  await writeFile(join(program.profile.home, name), body);
}

/** Starts a run from the page; its events and its answer collect in window.runs[reqId]. */
function startRun(reqId: string, prompt: string) {
  return program.evaluate<null>(`
    const run = { events: [], eventsAtAnswer: -1 };
    (window.runs ??= {})[${JSON.stringify(reqId)}] = run;
    const channel = window.__TAVIK__.channel((event) => run.events.push(event));
    window.__TAVIK__
      .invoke('ask_cli_stream', { provider: 'claude', model: null, prompt: ${JSON.stringify(prompt)},
        reqId: ${JSON.stringify(reqId)}, onEvent: '__CHANNEL__:' + channel })
      .then((answer) => { run.answer = answer; run.eventsAtAnswer = run.events.length; },
            (error) => { run.error = String(error); });
    return null;`);
}

interface Run {
  events: Array<Record<string, unknown>>;
  eventsAtAnswer: number;
  answer?: unknown;
  error?: string;
}

const readRun = (reqId: string) => program.evaluate<Run>(`return window.runs[${JSON.stringify(reqId)}];`);
const answered = (run: Run) => 'answer' in run || run.error !== undefined;
const cancel = (reqId: string) =>
  program.evaluate<unknown>(
    `return await window.__TAVIK__.invoke('cancel_ask_cli', { reqId: ${JSON.stringify(reqId)} });`,
  );

function running(pid: number): boolean {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
  } catch {
    return false;
  }
}

async function waitForPids(file: string): Promise<number[]> {
  const path = join(program.profile.home, file);
  await waitFor(async () => existsSync(path) && readFileSync(path, 'utf8').trim().split('\n').length === 3, Boolean);
  return readFileSync(path, 'utf8').trim().split('\n').map(Number);
}

// A tool with a grandchild in its group and one that left for a session of its own.
const TREE = (pids: string) => `sleep 1000 & echo $! >> "$HOME/${pids}"
setsid sleep 1000 & echo $! >> "$HOME/${pids}"
echo $$ >> "$HOME/${pids}"
echo started
wait
`;

beforeAll(async () => {
  program = await suite.launch();
  await installFakeTools(program.profile.home, ['claude']);
  await program.firstPaint;
});

describe('the command-line tool bridge in the real program', () => {
  it('streams the output whole and in order, then one done event before the call resolves with null', async () => {
    // 答 is E7 AD 94: its bytes reach the host in two reads, the second written only once the first has
    // come through to the page.
    await writeScript(
      'split.sh',
      `printf 'a\\347\\255'; while [ ! -e "$HOME/split.go" ]; do sleep 0.02; done; printf '\\224b'`,
    );
    await startRun('split', 'split.sh');
    await waitFor(
      () => readRun('split'),
      (run) => run.events.length > 0,
    );
    await writeFile(join(program.profile.home, 'split.go'), '');
    const run = await waitFor(() => readRun('split'), answered);

    expect(run).toEqual({
      events: [
        { kind: 'chunk', data: 'a' },
        { kind: 'chunk', data: '答b' },
        { kind: 'done', exit_code: 0 },
      ],
      answer: null,
      eventsAtAnswer: 3,
    });
  });

  it('cancels a run with its whole tree; the run reports the exit and a second cancel answers null', async () => {
    await writeScript('tree.sh', TREE('cancelled.pids'));
    await startRun('tree', 'tree.sh');
    const pids = await waitForPids('cancelled.pids');
    await waitFor(
      () => readRun('tree'),
      (run) => run.events.length > 0,
    );

    expect(await cancel('tree')).toBeNull();
    const run = await waitFor(() => readRun('tree'), answered);
    expect(run.events).toEqual([
      { kind: 'chunk', data: 'started\n' },
      { kind: 'exit', exit_code: 137, last_line: '' },
    ]);
    expect(run.answer).toBeNull();
    expect(
      await waitFor(
        async () => pids.filter(running),
        (left) => left.length === 0,
      ),
    ).toEqual([]);
    expect(await cancel('tree')).toBeNull();
  });

  it('releases the channels of 1,000 streamed runs and 1,000 listen/unlisten pairs', async () => {
    await writeScript('hello.sh', 'echo hi');
    const openChannels = () => program.evaluate<number>('return window.__TAVIK__.openChannels();');
    const before = await openChannels();
    const outcome = await program.evaluate<{ done: number; listened: number }>(`
      const bridge = window.__TAVIK__;
      let done = 0;
      const runOnce = async (reqId) => {
        let ended = false;
        const channel = bridge.channel((event) => (ended ||= event.kind === 'done'));
        await bridge.invoke('ask_cli_stream', { provider: 'claude', model: null, prompt: 'hello.sh', reqId,
          onEvent: '__CHANNEL__:' + channel });
        if (ended) done++;
      };
      for (let i = 0; i < 1000; i += 25) {
        await Promise.all(Array.from({ length: 25 }, (_, k) => runOnce('many-' + (i + k))));
      }
      let listened = 0;
      for (let i = 0; i < 1000; i++) {
        const channel = bridge.channel(() => {});
        const eventId = await bridge.invoke('event.listen', { event: 'tick', handler: '__CHANNEL__:' + channel });
        await bridge.invoke('event.unlisten', { event: 'tick', eventId });
        listened++;
      }
      return { done, listened };`);
    expect(outcome).toEqual({ done: 1000, listened: 1000 });
    expect(await waitFor(openChannels, (open) => open <= before)).toBeLessThanOrEqual(before);
  });

  it('ends the trees of the runs still going when the program closes', async () => {
    await writeScript('left.sh', TREE('left.pids'));
    await startRun('left', 'left.sh');
    const pids = await waitForPids('left.pids');

    const exit = await program.stop();
    expect(exit).toEqual({ code: 0, signal: null });
    expect(
      await waitFor(
        async () => pids.filter(running),
        (left) => left.length === 0,
      ),
    ).toEqual([]);
  });
});
