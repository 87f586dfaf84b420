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
    expect(await waitFor(dataMessage, (m) => m === '✅ 備份已匯出')).toBe('✅ 備份已匯出');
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
