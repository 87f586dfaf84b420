// Start-up of the real program on a data folder of 5,000 cards, the bytes autosave writes, and the time of the
// page's safe write (a temporary file, then a rename over the target) for one card and for a board index of
// 10,000 placements.
// Needs tavik-test (scripts/build-host.sh) and the page's build with the start-up mounted.
// Run: npx vitest run --config bench/persistence/vitest.config.ts   (BENCH_RUNS=N, default 5)
// Reports the median of the start-up line's total, the median time from exec to the ready screen,
// and the files and bytes written after moving one card and after editing one card; then the medians of the safe
// writes of one card file and of the index after a move at 10,000 cards, through the real bridge.
import { mkdir, readdir, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import {
  freshProfile,
  launch,
  startDisplay,
  waitFor,
  type Display,
  type Profile,
  type RunningProgram,
} from '../../e2e/desktop/harness';
import { buildCardFile } from '../../src/persistence/cardFile';
import { median } from '../stats';

const COUNT = 5_000;
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const TOTAL = /\[startup\] cards=\d+ .* total=(\d+)ms/;

const idOf = (i: number) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;

async function fillDataFolder(profile: Profile): Promise<string> {
  const data = join(profile.home, 'Tavik', 'vellora');
  await mkdir(join(data, 'cards'), { recursive: true });
  const placements = [];
  for (let i = 0; i < COUNT; i++) {
    const md = `# 卡片 ${i}\n- 第一點 ${'內容'.repeat(20)}\n- 第二點\n\n${'一段說明文字,'.repeat(30)}`;
    const at = 1_700_000_000_000 + i;
    await writeFile(
      join(data, 'cards', `${idOf(i)}.md`),
      buildCardFile({ id: idOf(i), md, metadata: {}, createdAt: at, updatedAt: at }),
    );
    placements.push({ cardId: idOf(i), x: (i % 100) * 520, y: Math.floor(i / 100) * 360, width: 480, height: 320 });
  }
  const links = Array.from({ length: COUNT - 1 }, (_, i) => ({
    id: `link-${i}`,
    fromId: idOf(i),
    toId: idOf(i + 1),
    type: 'manual',
    createdAt: 1_700_000_000_000,
  }));
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links, sections: [] }));
  return data;
}

/** Path to [mtime, size] for every file under the folder. */
async function fileStates(folder: string): Promise<Map<string, [number, number]>> {
  const states = new Map<string, [number, number]>();
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath, entry.name);
    const info = await stat(path);
    states.set(path.slice(folder.length + 1), [info.mtimeMs, info.size]);
  }
  return states;
}

async function bytesWritten(folder: string, change: () => Promise<unknown>): Promise<string> {
  const before = await fileStates(folder);
  await change();
  await new Promise((r) => setTimeout(r, 2_500));
  const written = [...(await fileStates(folder))].filter(([path, [mtime]]) => before.get(path)?.[0] !== mtime);
  const total = written.reduce((sum, [, [, size]]) => sum + size, 0);
  return `${total} bytes in ${written.map(([path]) => path).join(', ')}`;
}

let display: Display;
let profile: Profile;
beforeAll(async () => {
  display = await startDisplay();
  profile = await freshProfile();
});
afterAll(async () => {
  display?.stop();
  await profile?.remove();
});

async function startAndWaitReady(): Promise<{ program: RunningProgram; readyMs: number; totalMs: number }> {
  const started = performance.now();
  const program = await launch({ display, profile });
  await program.firstPaint;
  await waitFor(
    () =>
      program
        .evaluate<boolean>(`return !!window.__tavikTest && !document.body.innerText.includes('載入中')`)
        .catch(() => false),
    (ready) => ready,
    60_000,
  );
  const readyMs = performance.now() - started;
  const match = TOTAL.exec(program.output());
  if (!match) throw new Error(`no start-up line:\n${program.output()}`);
  return { program, readyMs, totalMs: Number(match[1]) };
}

it('starts on 5,000 cards and writes little per change', async () => {
  const data = await fillDataFolder(profile);
  const warmUp = await startAndWaitReady();
  await warmUp.program.stop();
  const totals: number[] = [];
  const readies: number[] = [];
  let last: RunningProgram | undefined;
  for (let run = 0; run < RUNS; run++) {
    const { program, readyMs, totalMs } = await startAndWaitReady();
    totals.push(totalMs);
    readies.push(readyMs);
    if (run < RUNS - 1) await program.stop();
    else last = program;
  }
  const id = idOf(1234);
  const moved = await bytesWritten(data, () => last!.evaluate(`window.__tavikTest.moveCard('${id}', 12, 34)`));
  const edited = await bytesWritten(data, () => last!.evaluate(`window.__tavikTest.editCard('${id}', '# 改過')`));
  await last!.stop();
  process.stdout.write(
    [
      `runs: ${RUNS} (after one warm-up start)`,
      `start-up total, median: ${median(totals)} ms  (all: ${totals.join(', ')})`,
      `exec to ready screen, median: ${Math.round(median(readies))} ms  (all: ${readies.map(Math.round).join(', ')})`,
      `move one card: ${moved}`,
      `edit one card: ${edited}`,
    ].join('\n') + '\n',
  );
});

const WRITE_ROUNDS = 30;

it('writes one card and the index of 10,000 cards through the bridge', async () => {
  const data = join(profile.home, 'Tavik', 'vellora');
  await mkdir(join(data, 'cards'), { recursive: true });
  const program = await launch({ display, profile });
  await program.firstPaint;
  const card = buildCardFile({
    id: idOf(1),
    md: `# 改過\n${'內容'.repeat(150)}`,
    metadata: {},
    createdAt: 1,
    updatedAt: 2,
  });
  const index = JSON.stringify({
    schemaVersion: 2,
    placements: Array.from({ length: 10_000 }, (_, i) => ({
      cardId: idOf(i),
      x: i * 520,
      y: 0,
      width: 480,
      height: 320,
    })),
    links: [],
    sections: [],
  });
  // The same two commands as the page's atomicWrite, timed in the page one write after another.
  const timeWrites = (path: string, text: string) =>
    program.evaluate<number[]>(`
      const invoke = window.__TAVIK__.invoke;
      const times = [];
      for (let round = 0; round < ${WRITE_ROUNDS}; round++) {
        const start = performance.now();
        await invoke('fs.write_text_file', { path: ${JSON.stringify(path + '.tmp')}, data: ${JSON.stringify(text)} });
        await invoke('fs.rename', { oldPath: ${JSON.stringify(path + '.tmp')}, newPath: ${JSON.stringify(path)} });
        times.push(performance.now() - start);
      }
      return times;`);
  const cardTimes = await timeWrites(join(data, 'cards', `${idOf(1)}.md`), card);
  const indexTimes = await timeWrites(join(data, 'bench-index.json'), index);
  await program.stop();
  const figure = (times: number[]) =>
    `median ${median(times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms over ${times.length}`;
  process.stdout.write(
    [
      `safe write of one card file (${Buffer.byteLength(card)} bytes): ${figure(cardTimes)}`,
      `safe write of the index of 10,000 cards (${Buffer.byteLength(index)} bytes): ${figure(indexTimes)}`,
    ].join('\n') + '\n',
  );
});
