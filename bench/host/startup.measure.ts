// The host against a minimal WebKitGTK shell (minimal_shell.c), alternating, medians of ROUNDS runs:
// exec to first paint, a no-op command round trip (ROUND_TRIPS sequential calls: our bridge and
// dispatcher against the bare message handler, median of the means of batches of 100), idle memory of each process tree, executable size.
// Run with bench/host/run.sh; the figures are printed, nothing is asserted.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { BUILD_DIR, freshProfile, launch, programEnv, startDisplay, type Display } from '../../e2e/desktop/harness';
import { median } from '../stats';

const ROUNDS = 7;
const ROUND_TRIPS = 10_000;
const IDLE_MS = 3_000;
const SHELL = process.env.MINIMAL_SHELL ?? join(BUILD_DIR, 'minimal_shell');

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Resident memory in KiB of a process and of each of its descendants, by program name. */
function memoryTree(pid: number): Record<string, number> {
  const parentOf = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parentOf.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const result: Record<string, number> = {};
  const visit = (id: number) => {
    const status = readFileSync(`/proc/${id}/status`, 'utf8');
    const name = /^Name:\s+(.*)$/m.exec(status)?.[1] ?? `process ${id}`;
    result[id === pid ? 'host' : name] = (result[name] ?? 0) + Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
    for (const [child, parent] of parentOf) if (parent === id) visit(child);
  };
  visit(pid);
  return result;
}

interface Run {
  paintMs: number;
  roundTripMs?: number;
  memory?: Record<string, number>;
}

async function runTavik(display: Display, measureMore: boolean): Promise<Run> {
  const started = performance.now();
  const program = await launch({ display });
  try {
    await program.firstPaint;
    const run: Run = { paintMs: performance.now() - started };
    if (measureMore) {
      await sleep(IDLE_MS);
      run.memory = memoryTree(program.process.pid!);
      // Timed in batches of 100 like minimal_shell.c does, the page's clock being coarse.
      run.roundTripMs = await program.evaluate<number>(`
        const means = [];
        for (let batch = 0; batch < ${ROUND_TRIPS} / 100; batch++) {
          const start = performance.now();
          for (let i = 0; i < 100; i++) await window.__TAVIK__.invoke('test_echo', {});
          means.push((performance.now() - start) / 100);
        }
        means.sort((a, b) => a - b);
        return means[means.length >> 1];`);
    }
    return run;
  } finally {
    await program.stop();
    await program.profile.remove();
  }
}

async function runShell(display: Display, measureMore: boolean): Promise<Run> {
  const profile = await freshProfile();
  const started = performance.now();
  const child = spawn(SHELL, [], {
    env: programEnv(display.name, profile, measureMore ? { SHELL_ROUNDTRIPS: String(ROUND_TRIPS) } : {}),
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  const seen = (text: string) =>
    new Promise<void>((resolve) => {
      const check = () => output.includes(text) && resolve();
      child.stdout!.on('data', check);
      check();
    });
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  try {
    await seen('[test-hook] first-paint');
    const run: Run = { paintMs: performance.now() - started };
    if (measureMore) {
      await seen('[bench] roundtrip-median-ms');
      run.roundTripMs = Number(/roundtrip-median-ms ([\d.]+)/.exec(output)![1]);
      await sleep(IDLE_MS);
      run.memory = memoryTree(child.pid!);
    }
    return run;
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    await profile.remove();
  }
}

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

it('measures the host against the minimal shell', async () => {
  const tavik: Run[] = [];
  const shell: Run[] = [];
  // One warm-up of each, so that neither pays alone for the disk cache.
  await runTavik(display, false);
  await runShell(display, false);
  for (let round = 0; round < ROUNDS; round++) {
    const last = round === ROUNDS - 1;
    if (round % 2 === 0) {
      tavik.push(await runTavik(display, last));
      shell.push(await runShell(display, last));
    } else {
      shell.push(await runShell(display, last));
      tavik.push(await runTavik(display, last));
    }
  }
  const paintTavik = median(tavik.map((r) => r.paintMs));
  const paintShell = median(shell.map((r) => r.paintMs));
  const tripTavik = tavik.at(-1)!.roundTripMs!;
  const tripShell = shell.at(-1)!.roundTripMs!;
  const lines = [
    `exec to first paint, median of ${ROUNDS}: tavik ${paintTavik.toFixed(0)} ms, minimal shell ${paintShell.toFixed(0)} ms, ratio ${(paintTavik / paintShell).toFixed(2)} (target <= 1.15)`,
    `  tavik runs: ${tavik.map((r) => r.paintMs.toFixed(0)).join(', ')}; shell runs: ${shell.map((r) => r.paintMs.toFixed(0)).join(', ')}`,
    `no-op round trip, ${ROUND_TRIPS} calls, median of batch means: tavik ${tripTavik.toFixed(3)} ms, bare handler ${tripShell.toFixed(3)} ms, ratio ${(tripTavik / tripShell).toFixed(2)} (target <= 1.5)`,
    `idle memory (RSS, MiB): tavik ${formatMemory(tavik.at(-1)!.memory!)}; minimal shell ${formatMemory(shell.at(-1)!.memory!)}`,
    `executable size: tavik ${(statSync(join(BUILD_DIR, 'tavik')).size / 1024 / 1024).toFixed(2)} MiB, minimal shell ${(statSync(SHELL).size / 1024).toFixed(0)} KiB`,
  ];
  console.log(lines.join('\n'));
});

function formatMemory(memory: Record<string, number>): string {
  const total = Object.values(memory).reduce((a, b) => a + b, 0);
  const parts = Object.entries(memory).map(([name, kib]) => `${name} ${(kib / 1024).toFixed(1)}`);
  return `${(total / 1024).toFixed(1)} total (${parts.join(', ')})`;
}
