// Background embedding in the real desktop program, with a generated model of the real one's size and
// shape (12 layers, width 384, 8-bit, random weights) from a hub on this machine: cards/s and tokens/s
// on 1 thread and on the worker's own choice of threads, and the longest interface-thread task while the
// queue runs. Needs the page build and tavik-test (scripts/build-host.sh).
// Run: npx vitest run --config bench/search/vitest.config.ts embedding
import { cpus } from 'node:os';
import { AutoTokenizer, env } from '@huggingface/transformers';
import { it } from 'vitest';
import { launch, startDisplay, waitFor } from '../../e2e/desktop/harness';
import { MODEL_ID } from '../../src/search/messages';
import { encoderModelFiles } from '../../src/search/testing/encoderModel';
import { startFakeHub, type FakeHub } from '../../src/search/testing/fakeHub';
import { TOPICS } from '../../src/search/testing/tinyModel';

const CARDS = Number(process.env.EMBED_BENCH_CARDS ?? 40);
const TOKENS_TARGET = 3_000;
const SPEED_UP_TARGET = 2;
const TASK_TARGET_MS = 50;
const IDLE_MS = 4_000;

// Words the model knows, so each Han character is one token.
const HAN = Object.values(TOPICS)
  .flat()
  .filter((word) => /\p{Script=Han}/u.test(word));

function cardText(i: number): string {
  const body = Array.from({ length: 150 }, (_, k) => HAN[(i * 7 + k * 3) % HAN.length]).join('');
  return `# 卡片 ${i}\n${body}`;
}

interface Run {
  seconds: number;
  longestTaskMs: number;
  idleLongestMs: number;
}

/** Starts the program on a box of generated cards, switches to 語意 and times the queue to its end. */
async function embedAll(hub: FakeHub, threads: string | null): Promise<Run> {
  const display = await startDisplay();
  // The web process's script engine offers SharedArrayBuffer, which threads need, only on this switch.
  const program = await launch({ display, env: threads === '1' ? {} : { JSC_useSharedArrayBuffer: '1' } });
  try {
    await program.startupWritten();
    await waitFor(
      () => program.evaluate<boolean>(`return document.querySelector('.vellora-searchbar input') !== null;`),
      (shown) => shown,
    );
    const cards = Array.from({ length: CARDS }, (_, i) => ({
      id: `bench-${i}`,
      md: cardText(i),
      metadata: {},
      createdAt: 1,
      updatedAt: 1,
    }));
    // The probe's timer measures every task of the interface thread between its ticks: first for a few
    // seconds of an idle board, the baseline of a loaded machine, then from the badge's first count
    // ("embedding n/m", the model ready) until the queue has run dry ("語意就緒").
    await program.evaluate(`
      localStorage.setItem('tavik.test.modelHub', ${JSON.stringify(hub.url)});
      ${threads ? `localStorage.setItem('tavik.test.embedThreads', '${threads}');` : ''}
      window.__tavikTest.loadCards(${JSON.stringify(cards)}, []);
      const probe = { idleLongest: 0, started: 0, startedAt: 0, doneAt: 0, longest: 0, error: '' };
      window.__embedProbe = probe;
      const idleUntil = performance.now() + ${IDLE_MS};
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        const gap = now - last;
        last = now;
        if (now < idleUntil) {
          probe.idleLongest = Math.max(probe.idleLongest, gap);
          setTimeout(tick, 1);
          return;
        }
        if (!probe.clicked) {
          probe.clicked = true;
          [...document.querySelectorAll('.vellora-search-mode button')].find((b) => b.textContent === '語意').click();
        }
        const badge = document.querySelector('.vellora-searchbar .badge')?.textContent ?? '';
        const counted = /^embedding (\\d+)\\//.exec(badge);
        if (counted && !probe.startedAt) Object.assign(probe, { startedAt: now, started: Number(counted[1]) });
        else if (probe.startedAt) probe.longest = Math.max(probe.longest, gap);
        if (probe.startedAt && badge === '語意就緒') probe.doneAt = now;
        if (badge === '模型載入失敗') probe.error = badge;
        if (!probe.doneAt && !probe.error) setTimeout(tick, 1);
      };
      tick();
      return null;`);
    const probe = await waitFor(
      () =>
        program.evaluate<{
          idleLongest: number;
          started: number;
          startedAt: number;
          doneAt: number;
          longest: number;
          error: string;
        }>('return window.__embedProbe;'),
      (p) => p.doneAt > 0 || p.error !== '',
      600_000,
    );
    if (probe.error) throw new Error(`${probe.error}\n${program.output()}`);
    // Rows before the first count (at most one batch) were embedded before the clock started.
    const seconds = (probe.doneAt - probe.startedAt) / 1000;
    return {
      seconds: (seconds * CARDS) / (CARDS - probe.started),
      longestTaskMs: probe.longest,
      idleLongestMs: probe.idleLongest,
    };
  } finally {
    await program.stop();
    await program.profile.remove();
    display.stop();
  }
}

it('measures background embedding in the desktop program', async () => {
  const hub = await startFakeHub({ files: encoderModelFiles() });
  try {
    env.remoteHost = hub.url;
    env.allowLocalModels = false;
    const tokenizer = await AutoTokenizer.from_pretrained(MODEL_ID);
    let tokens = 0;
    for (let i = 0; i < CARDS; i++) tokens += tokenizer.encode(`passage: ${cardText(i)}`).length;

    const single = await embedAll(hub, '1');
    const threaded = await embedAll(hub, null);
    const row = (name: string, run: Run) =>
      `| ${name} | ${(CARDS / run.seconds).toFixed(1)} | ${(tokens / run.seconds).toFixed(0)} | ${run.longestTaskMs.toFixed(0)} | ${run.idleLongestMs.toFixed(0)} |`;
    const speedUp = single.seconds / threaded.seconds;
    const tokensPerSecond = tokens / threaded.seconds;
    console.log(
      [
        `Embedding ${CARDS} cards (${tokens} tokens) on ${cpus().length} cores, generated 12-layer 8-bit model:`,
        '| threads | cards/s | tokens/s | longest interface-thread task ms | same, idle board before ms |',
        '|---|---|---|---|---|',
        row('1', single),
        row(`the worker's choice with shared memory (${Math.min(4, Math.ceil(cpus().length / 2))})`, threaded),
        '',
        `| figure | measured | target | |`,
        '|---|---|---|---|',
        `| tokens/s threaded | ${tokensPerSecond.toFixed(0)} | ≥ ${TOKENS_TARGET} | ${tokensPerSecond >= TOKENS_TARGET ? 'met' : 'NOT met'} |`,
        `| threaded ÷ single | ${speedUp.toFixed(2)} | ≥ ${SPEED_UP_TARGET} on 4 cores | ${speedUp >= SPEED_UP_TARGET ? 'met' : 'NOT met'} |`,
        `| longest interface-thread task ms | ${Math.max(single.longestTaskMs, threaded.longestTaskMs).toFixed(0)} | ≤ ${TASK_TARGET_MS} | ${Math.max(single.longestTaskMs, threaded.longestTaskMs) <= TASK_TARGET_MS ? 'met' : 'NOT met'} |`,
      ].join('\n'),
    );
  } finally {
    await hub.close();
  }
});
