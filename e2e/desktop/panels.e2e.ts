// A version restore in the real program: the versions on disk are offered (a damaged one is not), and the
// restore leaves the card file with the old text and the text before the restore as a new version.
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { beforeAll, expect, it } from 'vitest';
import { buildCardFile } from '../../src/persistence/cardFile';
import { freshProfile, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';
import { dataFolderOf } from './sampleDataFolder';

const ID = 'versioned-card';
const now = Date.now();
const suite = desktopSuite('1280x800');
let profile: Profile;
let program: RunningProgram;

beforeAll(async () => {
  profile = await freshProfile();
  const data = dataFolderOf(profile);
  const versions = join(data, '.versions', ID);
  await mkdir(join(data, 'cards'), { recursive: true });
  await mkdir(versions, { recursive: true });
  const card = (md: string, updatedAt: number) => buildCardFile({ id: ID, md, metadata: {}, createdAt: 1, updatedAt });
  await writeFile(join(data, 'cards', `${ID}.md`), card('# Current\n\ntoday', now - 1000));
  await writeFile(join(versions, `${now - 60_000}.md`), card('# Older\n\nyesterday words', now - 60_000));
  await writeFile(join(versions, `${now - 30_000}.md`), '---\nid: versioned-card\nupdatedAt: 5\n');
  const placements = [{ cardId: ID, x: 100, y: 100, width: 480, height: 320 }];
  await writeFile(join(data, 'index.json'), JSON.stringify({ schemaVersion: 2, placements, links: [], sections: [] }));
  program = await suite.start({ profile });
});

/** Waits in the page until the selector matches, then clicks it (or right-clicks it). */
const press = (selector: string, text = '', button: 'left' | 'right' = 'left') =>
  program.evaluate<boolean>(`
    const find = () => [...document.querySelectorAll(${JSON.stringify(selector)})]
      .find((el) => el.textContent.includes(${JSON.stringify(text)}));
    for (const until = Date.now() + 20_000; !find() && Date.now() < until; ) await new Promise((r) => setTimeout(r, 25));
    const el = find();
    if (!el) return false;
    const r = el.getBoundingClientRect();
    const at = { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 20, button: ${button === 'right' ? 2 : 0} };
    if (${button === 'right'}) el.dispatchEvent(new MouseEvent('contextmenu', at));
    else el.click();
    return true;`);

it('offers the intact version, restores it and keeps the text before the restore on disk', async () => {
  expect(await press(`[data-card="${ID}"]`, '', 'right')).toBe(true);
  expect(await press('.vellora-context-menu-item', '卡片資訊')).toBe(true);
  expect(await press('.vellora-card-info-section-head', '版本紀錄 (1)')).toBe(true);
  const offered = await program.evaluate<string[]>(`
    for (const until = Date.now() + 20_000; !document.querySelector('.vellora-versions-item') && Date.now() < until; )
      await new Promise((r) => setTimeout(r, 25));
    return [...document.querySelectorAll('.vellora-versions-line')].map((el) => el.textContent);`);
  expect(offered).toEqual(['Older']);
  expect(await press('.vellora-versions-footer button', '還原這一版')).toBe(true);

  const cardFile = join(dataFolderOf(profile), 'cards', `${ID}.md`);
  const onDisk = await waitFor(
    () => readFile(cardFile, 'utf8'),
    (text) => text.includes('yesterday words'),
    15_000,
  );
  expect(onDisk).toContain('# Older');
  const versionDir = join(dataFolderOf(profile), '.versions', ID);
  const texts = await Promise.all((await readdir(versionDir)).map((name) => readFile(join(versionDir, name), 'utf8')));
  expect(texts.some((text) => text.includes('# Current\n\ntoday'))).toBe(true);
});
