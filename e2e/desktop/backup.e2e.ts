// Backup, restore and a card picture in the real program, with the test build's scripted choosers
// standing in for the desktop's save and open dialogs.
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { decode } from 'fast-png';
import JSZip from 'jszip';
import { beforeAll, describe, expect, it } from 'vitest';
import { rawZip } from '../../src/persistence/testing/rawZip';
import { freshProfile, waitFor, type Profile, type RunningProgram } from './harness';
import type { RestorePoint } from '../../src/persistence/restoreSwap';
import { desktopSuite } from './suite';

const suite = desktopSuite();
let profile: Profile;
let program: RunningProgram;
let script: string;
const STARTUP_LINE = /\[startup\] cards=\d+ /g;

const data = (...parts: string[]) => join(profile.home, 'Tavik', 'vellora', ...parts);
const out = (name: string) => join(profile.home, 'out', name);
const answer = (answers: object[]) => writeFile(script, JSON.stringify(answers));
const startups = () => program.output().match(STARTUP_LINE)?.length ?? 0;

/** Clicks the first button whose text (or accessible name) is exactly this, as the user would. */
function click(name: string): Promise<boolean> {
  return program.evaluate<boolean>(`
    const button = [...document.querySelectorAll('button')].find(
      (b) => b.textContent.trim() === ${JSON.stringify(name)} || b.getAttribute('aria-label') === ${JSON.stringify(name)});
    button?.click();
    return Boolean(button);`);
}

const dataMessage = () =>
  program.evaluate<string | null>(`return document.querySelector('.vellora-data-message')?.textContent ?? null;`);

async function openDataTab(): Promise<void> {
  expect(await click('設定')).toBe(true);
  await waitFor(() => click('資料與備份'), Boolean);
}

/** Chooses this archive in the data tab and confirms the restore, as the user does. */
async function restoreFrom(on: RunningProgram, archive: string): Promise<void> {
  await answer([{ path: archive }]);
  const clickIn = (name: string) =>
    on.evaluate<boolean>(`
      const button = [...document.querySelectorAll('button')].find(
        (b) => b.textContent.trim() === ${JSON.stringify(name)} || b.getAttribute('aria-label') === ${JSON.stringify(name)});
      button?.click();
      return Boolean(button);`);
  if (!(await clickIn('匯入備份…'))) {
    expect(await clickIn('設定')).toBe(true);
    await waitFor(() => clickIn('資料與備份'), Boolean);
    expect(await clickIn('匯入備份…')).toBe(true);
  }
  await waitFor(
    () => on.evaluate<boolean>(`return Boolean(document.querySelector('.vellora-confirm-actions'));`),
    Boolean,
  );
  await on.evaluate(`document.querySelector('.vellora-confirm-actions button:last-child').click(); return null;`);
}

/** The files a backup carries, as they lie in the data folder. */
async function boxFiles(): Promise<Map<string, string>> {
  const files = new Map<string, string>();
  for (const name of await readdir(data('cards'))) {
    if (name.endsWith('.md')) files.set(`cards/${name}`, await readFile(data('cards', name), 'utf8'));
  }
  for (const name of ['index.json', 'embeddings.json']) {
    if (existsSync(data(name))) files.set(name, await readFile(data(name), 'utf8'));
  }
  return files;
}

beforeAll(async () => {
  profile = await freshProfile();
  script = join(profile.home, 'dialogs.json');
  await mkdir(join(profile.home, 'out'));
  await answer([]);
  program = await suite.launch({ profile, wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command] });
  await program.firstPaint;
  await waitFor(
    async () => startups(),
    (n) => n === 1,
    20_000,
  );
  await program.startupWritten();
});

describe('the desktop program', () => {
  it('pictures one card as a PNG of twice its size that is not blank', async () => {
    await answer([{ path: out('card.png') }]);
    const result = await program.evaluate(
      `const id = window.__tavikTest.cardIds()[0]; return await window.__tavikTest.exportPng([id]);`,
    );
    expect(result).toEqual({ ok: true, count: 1 });
    const png = decode(await readFile(out('card.png')));
    expect(png.width).toBeGreaterThanOrEqual(400);
    let dark = 0;
    for (let i = 0; i < png.width * png.height; i++) if (png.data[i * png.channels]! < 128) dark++;
    expect(dark).toBeGreaterThan(500);
  });

  it('backs the box up, refuses a zip-slip archive, and restores the backup byte for byte', async () => {
    // A cache as semantic search leaves it, so the archive carries all three kinds of file.
    await writeFile(data('embeddings.json'), '{"embeddings":[]}');
    await openDataTab();
    await answer([{ path: out('backup.zip') }]);
    expect(await click('匯出備份 .zip')).toBe(true);
    expect(await waitFor(dataMessage, (m) => m === '備份已匯出')).toBe('備份已匯出');
    const exported = await boxFiles();
    const zip = await JSZip.loadAsync(await readFile(out('backup.zip')));
    const inZip = new Map<string, string>();
    for (const entry of Object.values(zip.files)) if (!entry.dir) inZip.set(entry.name, await entry.async('string'));
    expect(inZip).toEqual(exported);
    expect([...inZip.keys()].filter((name) => !name.startsWith('cards/'))).toEqual(['index.json', 'embeddings.json']);

    // A hostile archive: refused with its reason, nothing written inside or outside the data folder.
    await writeFile(
      out('slip.zip'),
      rawZip([
        { name: 'cards/../../../escape.md', data: 'outside' },
        { name: 'index.json', data: '{}' },
      ]),
    );
    await answer([{ path: out('slip.zip') }]);
    expect(await click('匯入備份…')).toBe(true);
    await waitFor(
      () => program.evaluate<boolean>(`return Boolean(document.querySelector('.vellora-confirm-actions'));`),
      Boolean,
    );
    await program.evaluate(
      `document.querySelector('.vellora-confirm-actions button:last-child').click(); return null;`,
    );
    expect(await waitFor(dataMessage, (m) => m?.includes('備份檔不安全') ?? false)).toContain('含有「..」');
    expect(existsSync(join(profile.home, 'escape.md'))).toBe(false);
    expect(existsSync(join(profile.home, 'Tavik', 'escape.md'))).toBe(false);
    expect(await boxFiles()).toEqual(exported);

    // Change the box, then restore the backup over it.
    await writeFile(data('cards', 'notes.txt'), 'not a card, left alone');
    const [first] = await program.evaluate<string[]>('return window.__tavikTest.cardIds();');
    await program.evaluate(`window.__tavikTest.editCard(${JSON.stringify(first)}, '# 改過了'); return null;`);
    await waitFor(
      () => readFile(data('cards', `${first}.md`), 'utf8'),
      (text) => text.includes('# 改過了'),
    );
    await answer([{ path: out('backup.zip') }]);
    expect(await click('匯入備份…')).toBe(true);
    await waitFor(
      () => program.evaluate<boolean>(`return Boolean(document.querySelector('.vellora-confirm-actions'));`),
      Boolean,
    );
    await program.evaluate(
      `document.querySelector('.vellora-confirm-actions button:last-child').click(); return null;`,
    );
    expect(
      await waitFor(
        async () => startups(),
        (n) => n === 2,
        20_000,
      ),
    ).toBe(2);
    await waitFor(() => program.evaluate<boolean>('return Boolean(window.__tavikTest);').catch(() => false), Boolean);
    await program.evaluate('await window.__tavikTest.startupWritten(); return null;');

    expect(await boxFiles()).toEqual(exported);
    expect(await readFile(data('cards', 'notes.txt'), 'utf8')).toBe('not a card, left alone');
    const backups = await readdir(data('backups'));
    expect(backups).toHaveLength(1);
    expect(backups[0]).toMatch(/^pre-restore-\d{8}-\d{6}$/);
    expect(await readFile(data('backups', backups[0]!, 'cards', `${first}.md`), 'utf8')).toContain('# 改過了');
  });
});

describe('a restore that cannot or does not finish', () => {
  it.each([
    ['a card name longer than a file name may be', `cards/${'字'.repeat(100)}.md`, '太長(303 位元組)'],
    [
      'a card name that is not UTF-8',
      new Uint8Array([...Buffer.from('cards/'), 0xa4, 0xa4, 0xa4, 0xe5, ...Buffer.from('.md')]),
      '有項目的名稱不是 UTF-8(「cards/\\xA4\\xA4\\xA4\\xE5.md」)',
    ],
  ])('refuses %s with the reason on screen and the box as it was', async (_name, badName, reason) => {
    const before = await boxFiles();
    const backupsBefore = existsSync(data('backups')) ? await readdir(data('backups')) : [];
    await writeFile(
      out('bad.zip'),
      rawZip([
        { name: 'cards/fine.md', data: '# 好的' },
        { name: badName, data: '# 壞的' },
        { name: 'index.json', data: '{}' },
      ]),
    );
    await restoreFrom(program, out('bad.zip'));
    const shown = await waitFor(dataMessage, (m) => m?.includes(reason) ?? false);
    expect(shown).toContain(reason);
    expect(shown).not.toContain('還原完成');
    // Still there once a reload would have happened, and nothing written.
    await new Promise((r) => setTimeout(r, 1_500));
    expect(await dataMessage()).toBe(shown);
    expect(startups()).toBe(2);
    expect(await boxFiles()).toEqual(before);
    expect(existsSync(data('backups')) ? await readdir(data('backups')) : []).toEqual(backupsBefore);
  });

  const newBox = () =>
    rawZip([
      ...Array.from({ length: 40 }, (_, i) => ({ name: `cards/n${i}.md`, data: `# 新的 ${i}` })),
      { name: 'index.json', data: JSON.stringify({ schemaVersion: 2, placements: [], links: [], sections: [] }) },
    ]);

  it.each<[RestorePoint, 'old' | 'new', string]>([
    ['stage', 'old', '上次的備份還原在準備時被中斷'],
    ['swap-cards', 'new', '上次的備份還原在換檔時被中斷,這次啟動已把它做完'],
    ['swap-files', 'new', '上次的備份還原在換檔時被中斷,這次啟動已把它做完'],
  ])('killed at %s, the next start shows the %s box whole and says what happened', async (point, box, said) => {
    const killedProfile = await freshProfile();
    const first = await suite.launch({
      profile: killedProfile,
      wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command],
    });
    await first.startupWritten();
    const oldIds = (await first.evaluate<string[]>('return window.__tavikTest.cardIds();')).sort();
    await writeFile(out('new.zip'), newBox());
    await first.evaluate(`window.__tavikTest.stopRestoreAt(${JSON.stringify(point)}); return null;`);
    await restoreFrom(first, out('new.zip'));
    await waitFor(
      async () => first.output(),
      (text) => text.includes(`[restore] stopped at ${point}`),
    );
    first.process.kill('SIGKILL');
    expect((await first.exited).signal).toBe('SIGKILL');

    const next = await suite.start({ profile: killedProfile });
    const ids = (await next.evaluate<string[]>('return window.__tavikTest.cardIds();')).sort();
    expect(ids).toEqual(box === 'old' ? oldIds : Array.from({ length: 40 }, (_, i) => `n${i}`).sort());
    const toasts = await waitFor(
      () => next.evaluate<string[]>('return window.__tavikTest.aiPanels.toasts();'),
      (list) => list.some((text) => text.startsWith(said)),
    );
    expect(toasts.some((text) => text.startsWith(said))).toBe(true);
    const folder = join(killedProfile.home, 'Tavik', 'vellora');
    expect(existsSync(join(folder, '.restore'))).toBe(false);
    const copies = await readdir(join(folder, 'backups'));
    expect(copies).toHaveLength(1);
    expect(copies[0]).toMatch(/^pre-restore-\d{8}-\d{6}$/);
    expect((await readdir(join(folder, 'backups', copies[0]!, 'cards'))).sort()).toEqual(
      oldIds.map((id) => `${id}.md`),
    );
    await next.stop();
    await killedProfile.remove();
  });
});
