// The settings dialog's data page in the real program: moving the data folder with the test build's
// scripted folder chooser, choosing the same folder again, a chooser answer that is not a path, and
// going back to the default folder.
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { beforeAll, expect, it } from 'vitest';
import { freshProfile, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();
let profile: Profile;
let program: RunningProgram;
let script: string;

beforeAll(async () => {
  profile = await freshProfile();
  script = join(profile.home, 'dialogs.json');
  await writeFile(script, '[]');
  program = await suite.start({ profile, wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command] });
});

const answer = (answers: object[]) => writeFile(script, JSON.stringify(answers));

/** Opens the settings on the data page, as a click on the gear and the tab would. */
function openDataPage(): Promise<void> {
  return program.evaluate(`
    if (!document.querySelector('.vellora-settings')) document.querySelector('.vellora-toolbar [aria-label="設定"]').click();
    await new Promise((r) => requestAnimationFrame(r));
    [...document.querySelectorAll('.vellora-settings-nav-item')].find((b) => b.textContent === '資料與備份').click();
    return null;`);
}

const click = (label: string) =>
  program.evaluate(
    `[...document.querySelectorAll('.vellora-data-settings button')].find((b) => b.textContent === ${JSON.stringify(label)}).click(); return null;`,
  );

const read = (selector: string) =>
  program.evaluate<string | null>(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? null;`);

const cardIds = () =>
  program.evaluate<string[]>('return window.__tavikTest ? window.__tavikTest.cardIds().sort() : null;');

/** Marks the page, then waits until a reloaded page without the mark has its cards loaded. */
async function afterReload(act: () => Promise<unknown>): Promise<void> {
  await program.evaluate('window.__beforeReload = true; return null;');
  await act();
  await waitFor(
    () =>
      program
        .evaluate<boolean>('return !window.__beforeReload && !!document.querySelector(".vellora-toolbar");')
        .catch(() => false),
    (fresh) => fresh,
    20_000,
  );
}

it('moves the data folder, refuses the same folder and a non-path answer, and goes back to the default', async () => {
  const defaultRoot = join(profile.home, 'Tavik/vellora');
  const synced = join(profile.home, 'Sync');
  await mkdir(synced);
  const before = await cardIds();
  expect(before?.length).toBeGreaterThan(0);

  await openDataPage();
  await waitFor(
    () => read('.vellora-data-folder'),
    (t) => t === `目前:${defaultRoot}（預設）`,
  );
  await answer([{ path: synced }]);
  await afterReload(() => click('選擇資料夾…'));

  expect(await cardIds()).toEqual(before);
  expect(await readFile(join(defaultRoot, 'data-dir-pointer.txt'), 'utf8')).toBe(synced);
  expect(existsSync(join(synced, 'vellora/index.json'))).toBe(true);
  expect((await readdir(join(synced, 'vellora/cards'))).sort()).toEqual(before!.map((id) => `${id}.md`).sort());
  await openDataPage();
  await waitFor(
    () => read('.vellora-data-folder'),
    (t) => t === `目前:${join(synced, 'vellora')}（自訂）`,
  );

  await program.evaluate('window.__beforeReload = true; return null;');
  await answer([{ path: synced }, { notAPath: 'sftp://server/box' }]);
  await click('選擇資料夾…');
  expect(
    await waitFor(
      () => read('.vellora-data-message'),
      (t) => t !== null,
    ),
  ).toBe('已經是這個資料夾');
  await click('選擇資料夾…');
  expect(
    await waitFor(
      () => read('.vellora-data-message'),
      (t) => t?.startsWith('失敗') ?? false,
    ),
  ).toBe('失敗:path: sftp://server/box');
  expect(await program.evaluate('return window.__beforeReload === true;')).toBe(true);

  await afterReload(() => click('改回預設'));
  expect(await cardIds()).toEqual(before);
  await openDataPage();
  await waitFor(
    () => read('.vellora-data-folder'),
    (t) => t === `目前:${defaultRoot}（預設）`,
  );
  expect(existsSync(join(defaultRoot, 'data-dir-pointer.txt'))).toBe(false);
});
