// Backup and restore of 10,000 cards, then a folder import against them, in the real program with the
// test build's scripted choosers.
// Needs tavik-test (scripts/build-host.sh). Run: npx vitest run --config bench/export/vitest.config.ts
// Backup: the button's click to the saved message. Restore: the chosen file to the reloaded board,
// with the restore's own stage line (unpack and check, quieting, pre-restore copy, writing).
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import {
  freshProfile,
  launch,
  startDisplay,
  waitFor,
  type Display,
  type RunningProgram,
} from '../../e2e/desktop/harness';
import { buildCardFile } from '../../src/persistence/cardFile';

const COUNT = 10_000;
const STARTUP = /\[startup\] cards=\d+ /g;
const idOf = (i: number) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;

let display: Display;
let program: RunningProgram;

beforeAll(async () => {
  display = await startDisplay();
  const profile = await freshProfile();
  const data = join(profile.home, 'Tavik', 'vellora');
  await mkdir(join(data, 'cards'), { recursive: true });
  const placements = [];
  for (let i = 0; i < COUNT; i++) {
    const md = `# 卡片 ${i}\n- 第一點 ${'內容'.repeat(20)}\n\n${'一段說明文字,'.repeat(30)}`;
    await writeFile(
      join(data, 'cards', `${idOf(i)}.md`),
      buildCardFile({ id: idOf(i), md, metadata: {}, createdAt: 1_700_000_000_000, updatedAt: 1_700_000_000_000 }),
    );
    placements.push({ cardId: idOf(i), x: (i % 100) * 520, y: Math.floor(i / 100) * 360, width: 480, height: 320 });
  }
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links: [], sections: [] }));
  const script = join(profile.home, 'dialogs.json');
  await writeFile(
    script,
    JSON.stringify([{ path: join(profile.home, 'backup.zip') }, { path: join(profile.home, 'backup.zip') }]),
  );
  program = await launch({ display, profile, wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command] });
  await program.firstPaint;
  await waitFor(
    async () => program.output().match(STARTUP)?.length ?? 0,
    (n) => n === 1,
    60_000,
  );
  await program.evaluate('await window.__tavikTest.startupWritten(); return null;');
});
afterAll(async () => {
  const profile = program?.profile;
  await program?.stop();
  await profile?.remove();
  display?.stop();
});

const click = (name: string) =>
  program.evaluate(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)}
    || b.getAttribute('aria-label') === ${JSON.stringify(name)})?.click(); return null;`);
const message = () =>
  program.evaluate<string | null>(`return document.querySelector('.vellora-data-message')?.textContent ?? null;`);

it('measures backup and restore of 10,000 cards', async () => {
  await click('設定');
  await waitFor(async () => (await click('資料與備份'), true), Boolean);
  let start = Date.now();
  await click('匯出備份 .zip');
  await waitFor(message, (m) => m === '備份已匯出', 60_000);
  console.log(`backup of ${COUNT} cards, click to saved: ${Date.now() - start} ms (target under 3,000 ms)`);

  await click('匯入備份…');
  await waitFor(
    () => program.evaluate<boolean>(`return Boolean(document.querySelector('.vellora-confirm-actions'));`),
    Boolean,
  );
  start = Date.now();
  await program.evaluate(`document.querySelector('.vellora-confirm-actions button:last-child').click(); return null;`);
  await waitFor(
    async () => program.output().match(STARTUP)?.length ?? 0,
    (n) => n === 2,
    120_000,
  );
  const startedAgain = Date.now() - start;
  await waitFor(() => program.evaluate<boolean>('return Boolean(window.__tavikTest);').catch(() => false), Boolean);
  await program.evaluate('await window.__tavikTest.startupWritten(); return null;');
  console.log(
    `restore of ${COUNT} cards, chosen file to reloaded board: ${Date.now() - start} ms (start-up line after ${startedAgain} ms; target under 10,000 ms)`,
  );
  for (const stageLine of program.output().match(/\[(backup|startup)\] .*ms.*/g) ?? []) console.log(stageLine);
});

it('measures the preview of a folder of 2,000 notes against 10,000 cards', async () => {
  const home = program.profile.home;
  const folder = join(home, 'notes', '匯入');
  for (let i = 0; i < 2000; i++) {
    await mkdir(join(folder, `第${i % 20}組`), { recursive: true });
    await writeFile(join(folder, `第${i % 20}組`, `n${i}.md`), `# 匯入 ${i}\n\n${'一段文字,'.repeat(150)}`);
  }
  await writeFile(join(home, 'dialogs.json'), JSON.stringify([{ path: folder }]));
  const shown = (selector: string) =>
    program.evaluate<string | null>(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? null;`);
  await click('開啟卡片庫');
  await waitFor(
    async () => {
      for (const name of ['所有卡片', '匯入', '整個資料夾']) await click(name);
      return shown('.vellora-import-pick span');
    },
    (t) => t !== null,
  );
  let start = Date.now();
  await click('選擇資料夾…');
  await waitFor(
    () => shown('.vellora-import-pick span'),
    (t) => t === '已選「匯入」:2000 個 Markdown 檔',
    60_000,
  );
  const picked = Date.now() - start;
  start = Date.now();
  await click('預覽');
  await waitFor(
    () => shown('.vellora-import-report strong'),
    (t) => t === '會匯入 2000 張卡',
    60_000,
  );
  console.log(
    `folder import of 2,000 notes against ${COUNT} cards: walk ${picked} ms, preview ${Date.now() - start} ms (target under 2,000 ms)`,
  );
});
