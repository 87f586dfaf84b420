// The data folder as the real program keeps it: first start, autosave, flush on close, corrupt index.
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { freshProfile, requestWindowClose, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';
import { itemAt } from '../../src/lib/items';

const suite = desktopSuite();
afterEach(suite.end);

const dataFolder = (profile: Profile) => join(profile.home, 'Tavik', 'vellora');
const STARTUP_LINE = /\[startup\] cards=(\d+) embedCache=\d+ms load=\d+ms hydrate=\d+ms total=(\d+)ms/;

/** Launches and waits until the start has finished writing and its line has come through the output pipe. */
async function start(profile?: Profile): Promise<RunningProgram> {
  const program = await suite.start({ profile });
  const output = await waitFor(
    async () => program.output(),
    (text) => STARTUP_LINE.test(text),
    20_000,
  );
  if (!STARTUP_LINE.test(output)) throw new Error(`no start-up line:\n${output}`);
  return program;
}

async function cardFiles(profile: Profile): Promise<string[]> {
  return (await readdir(join(dataFolder(profile), 'cards'))).filter((name) => name.endsWith('.md')).sort();
}

const readCard = (profile: Profile, id: string) => readFile(join(dataFolder(profile), 'cards', `${id}.md`), 'utf8');

async function editCard(program: RunningProgram, text: string): Promise<string> {
  return program.evaluate<string>(`
    const id = window.__tavikTest.cardIds()[0];
    window.__tavikTest.editCard(id, ${JSON.stringify(text)});
    return id;`);
}

/** A profile whose data folder a first start has seeded, with that program ended. */
async function seededProfile(): Promise<Profile> {
  const first = await start();
  await first.stop();
  return first.profile;
}

describe('the data folder of the desktop program', () => {
  it('seeds four welcome cards, a schema-2 index and one start-up log line on a first start', async () => {
    const program = await start();
    expect(program.output()).toMatch(/\[startup\] cards=4 /);
    expect(await cardFiles(program.profile)).toHaveLength(4);
    const index = JSON.parse(await readFile(join(dataFolder(program.profile), 'index.json'), 'utf8'));
    expect(index).toMatchObject({ schemaVersion: 2 });
    expect([index.placements.length, index.links.length]).toEqual([4, 3]);
    const log = await waitFor(
      () => readFile(join(dataFolder(program.profile), 'startup-last.log'), 'utf8').catch(() => ''),
      (text) => text !== '',
    );
    expect(log).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[startup\] cards=4 .*\n$/);
  });

  it('writes a card edited through the page about a second later', async () => {
    const program = await start();
    const editedAt = Date.now();
    const id = await editCard(program, '# 改過了\n- 新的一點');
    const text = await waitFor(
      () => readCard(program.profile, id),
      (t) => t.includes('改過了'),
      5_000,
    );
    expect(text).toContain('# 改過了\n- 新的一點');
    expect(Date.now() - editedAt).toBeGreaterThanOrEqual(900);
  });

  it.each([
    ['SIGTERM', (program: RunningProgram) => void program.process.kill('SIGTERM')],
    ['a window close', () => requestWindowClose(suite.display)],
  ])('flushes a pending edit before the process exits on %s', async (_name, close) => {
    const program = await start();
    const id = await editCard(program, '# 關窗前的修改');
    await close(program);
    const exit = await program.exited;
    expect(exit).toEqual({ code: 0, signal: null });
    expect(await readCard(program.profile, id)).toContain('# 關窗前的修改');
  });

  it('sets a corrupt index aside and still loads every card', async () => {
    const profile = await seededProfile();
    const folder = dataFolder(profile);
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, 'index.json'), '{"placements": [');
    const second = await start(profile);
    expect(second.output()).toMatch(/\[startup\] cards=4 /);
    const names = await readdir(folder);
    const setAside = names.filter((name) => name.startsWith('index.json.corrupt-'));
    expect(setAside).toHaveLength(1);
    expect(await readFile(join(folder, itemAt(setAside, 0)), 'utf8')).toBe('{"placements": [');
    expect(await cardFiles(profile)).toHaveLength(4);
  });

  it('starts on files it cannot read, says what it skipped, and leaves them as they were', async () => {
    const profile = await seededProfile();
    const folder = dataFolder(profile);
    const notUtf8 = Buffer.from([0x23, 0x20, 0xff, 0xfe, 0x0a]);
    await writeFile(join(folder, 'cards', 'latin1.md'), notUtf8);
    await writeFile(join(folder, 'cards', 'placeholder.md'), '');
    await writeFile(join(folder, 'cards', 'handmade.md'), '---\n沒有收尾的分隔線之後的筆記');
    await writeFile(join(folder, 'data-dir-pointer.txt'), join(profile.home, 'gone'));
    const second = await start(profile);
    expect(second.output()).toMatch(/\[startup\] cards=5 /);
    const shown = await waitFor(
      () => second.evaluate<string>('return document.body.innerText'),
      (text) => text.includes('2 張卡片讀取失敗') && text.includes('gone'),
    );
    expect(shown).toContain('2 張卡片讀取失敗');
    expect(await second.evaluate<string[]>('return window.__tavikTest.cardIds()')).toContain('handmade');
    const id = await editCard(second, '# 之後的修改');
    await waitFor(
      () => readCard(profile, id),
      (t) => t.includes('之後的修改'),
      5_000,
    );
    expect(await readFile(join(folder, 'cards', 'latin1.md'))).toEqual(notUtf8);
    expect(await readFile(join(folder, 'cards', 'placeholder.md'), 'utf8')).toBe('');
  });

  it('lets a second program on the same home, with another runtime folder, write nothing and bring the first forward', async () => {
    const first = await start();
    const folder = dataFolder(first.profile);
    // The welcome cards' heights are fitted to their text once they render: the first program's last write of its own.
    await waitFor(
      () => readFile(join(folder, 'index.json'), 'utf8'),
      (text) => !text.includes('"height":320'),
    );
    // Contents, not times: the first program may rewrite a file with what it already held.
    const listing = async () => {
      const names = (await readdir(folder, { recursive: true })).sort();
      return Promise.all(
        names.map(async (name) => `${name} ${await readFile(join(folder, name)).catch(() => 'folder')}`),
      );
    };
    const before = await listing();
    const other = await freshProfile();
    const second = await suite.launch({ profile: { ...first.profile, runtimeDir: other.runtimeDir } });
    expect(await second.exited).toEqual({ code: 0, signal: null });
    expect(second.output()).not.toMatch(/\[startup\] cards=/);
    expect(await listing()).toEqual(before);
    // The first one is still there and still saves.
    const id = await editCard(first, '# 第一個程式還在');
    await waitFor(
      () => readCard(first.profile, id),
      (t) => t.includes('第一個程式還在'),
      5_000,
    );
    await other.remove();
  });
});
