// The host's services as the page reaches them in the real program: the dialog commands with the
// test build's scripted choosers, the file system inside and outside its scope, HTTP from a small
// server on 127.0.0.1, and the endpoint key in a private keyring.
import { execFile } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freshProfile, topLevelWindows, waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const IN_DBUS_SESSION = resolve(import.meta.dirname, '../../host/src/services/tests/in_dbus_session.sh');

const suite = desktopSuite();
const execFileAsync = promisify(execFile);

type Outcome = { ok: unknown } | { error: string };

/** Calls a host command from the page and answers what the call settled with. */
function call(program: RunningProgram, command: string, args: Record<string, unknown> = {}): Promise<Outcome> {
  return program.evaluate<Outcome>(
    `try { return { ok: await window.__TAVIK__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) }; }
     catch (error) { return { error: String(error) }; }`,
  );
}

const b64 = (bytes: Buffer | string) => Buffer.from(bytes).toString('base64');

describe('the dialog commands with scripted choosers', () => {
  let program: RunningProgram;
  let profile: Profile;
  let script: string;
  const asked = async () =>
    existsSync(`${script}.log`)
      ? (await readFile(`${script}.log`, 'utf8'))
          .trim()
          .split('\n')
          .map((l) => JSON.parse(l))
      : [];
  const answer = (answers: object[]) => writeFile(script, JSON.stringify(answers));
  const out = (name: string) => join(profile.home, 'out', name);

  beforeAll(async () => {
    profile = await freshProfile();
    script = join(profile.home, 'dialogs.json');
    await mkdir(join(profile.home, 'out'));
    await answer([]);
    program = await suite.launch({
      profile,
      wrap: (command) => ['env', `TAVIK_TEST_DIALOGS=${script}`, ...command],
    });
    await program.firstPaint;
  });
  afterAll(suite.end);

  it('save writes the decoded bytes, and cancel answers false', async () => {
    const bytes = Buffer.from([0x50, 0x4b, 0x03, 0x04, 0x00, 0xff, 0x0a]);
    await answer([{ path: out('backup.zip') }, { cancel: true }]);
    const filters = [{ name: '備份檔', extensions: ['zip'] }];
    expect(
      await call(program, 'save_file_dialog', { defaultName: 'tavik.zip', filters, contentsB64: b64(bytes) }),
    ).toEqual({ ok: true });
    expect(await readFile(out('backup.zip'))).toEqual(bytes);
    expect(await call(program, 'save_file_dialog', { defaultName: 'x.zip', filters, contentsB64: b64('x') })).toEqual({
      ok: false,
    });
    expect((await asked()).slice(-2)).toEqual([
      { kind: 'save', defaultName: 'tavik.zip', filters },
      { kind: 'save', defaultName: 'x.zip', filters },
    ]);
  });

  it('open answers the chosen file in base64, or null when cancelled', async () => {
    await writeFile(out('restore.zip'), Buffer.from([1, 2, 3, 250]));
    await answer([{ path: out('restore.zip') }, { cancel: true }, { notAPath: 'sftp://server/x.zip' }]);
    const args = { title: '還原備份', filters: [['備份檔', ['zip']]] };
    expect(await call(program, 'open_file_dialog_read', args)).toEqual({ ok: b64(Buffer.from([1, 2, 3, 250])) });
    expect(await call(program, 'open_file_dialog_read', args)).toEqual({ ok: null });
    expect(await call(program, 'open_file_dialog_read', args)).toEqual({ error: 'path: sftp://server/x.zip' });
  });

  it('refuses an illegal name or bad base64 before any chooser opens', async () => {
    const before = (await asked()).length;
    const files = [
      { name: 'a.md', content: 'x' },
      { name: 'Lpt9.txt', content: 'y' },
    ];
    expect(await call(program, 'pick_folder_write_texts', { title: '匯出', files })).toEqual({
      error: '非法檔名: Lpt9.txt',
    });
    expect(await call(program, 'save_file_dialog', { defaultName: 'a', filters: [], contentsB64: 'eA==\n' })).toEqual({
      error: 'base64 decode failed: length 5 is not a multiple of 4',
    });
    expect(await call(program, 'save_file_dialog', { defaultName: 'a', filters: [] })).toEqual({
      error:
        'invalid args `contentsB64` for command `save_file_dialog`: command save_file_dialog missing required key contentsB64',
    });
    expect((await asked()).length).toBe(before);
    expect(existsSync(out('a.md'))).toBe(false);
  });

  it('a failing write in the middle of a folder write stops there', async () => {
    const folder = out('export');
    await mkdir(join(folder, '3.md'), { recursive: true }); // a folder where the third file would go
    await answer([{ path: folder }]);
    const files = [1, 2, 3, 4, 5].map((n) => ({ name: `${n}.md`, content: `卡片 ${n}\r\n` }));
    expect(await call(program, 'pick_folder_write_texts', { title: '匯出', files })).toEqual({
      error: `write ${join(folder, '3.md')} failed: Is a directory`,
    });
    expect(await readFile(join(folder, '1.md'), 'utf8')).toBe('卡片 1\r\n');
    expect(await readFile(join(folder, '2.md'), 'utf8')).toBe('卡片 2\r\n');
    expect(existsSync(join(folder, '4.md')) || existsSync(join(folder, '5.md'))).toBe(false);
  });

  it('a completed folder write answers the folder, which shell open then admits', async () => {
    const folder = out('export-ok');
    await mkdir(folder);
    await answer([{ path: folder }]);
    expect(await call(program, 'pick_folder_write_texts', { title: '匯出', files: [['a.md', 'A']] })).toEqual({
      ok: folder,
    });
    expect(await readFile(join(folder, 'a.md'), 'utf8')).toBe('A');
    // Admitted: whether a file manager exists here is the desktop's business, not the rule's.
    expect(await call(program, 'shell.open', { path: folder })).not.toEqual({ error: `不允許打開這個位址: ${folder}` });
    expect(await call(program, 'shell.open', { path: out('backup.zip') })).toEqual({
      error: `不允許打開這個位址: ${out('backup.zip')}`,
    });
  });
});

describe('the file system, HTTP and the key store through the page bridge', () => {
  let program: RunningProgram;
  let profile: Profile;
  let server: Server;
  let origin: string;
  let endStream = () => {};

  beforeAll(async () => {
    server = createServer((request, response) => {
      if (request.url === '/away') {
        response.writeHead(302, { Location: 'http://nas.lan.invalid/' }).end();
        return;
      }
      // Chunked: the last piece is written only when the test has read the first.
      response.writeHead(200, { 'Content-Type': 'text/event-stream' });
      response.write('data: 1\n\n');
      endStream = () => response.end('data: [DONE]\n\n');
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    origin = `http://127.0.0.1:${(server.address() as { port: number }).port}`;
    profile = await freshProfile();
    // A private D-Bus session with an unlocked keyring for the program.
    program = await suite.start({
      profile,
      wrap: (command) => [IN_DBUS_SESSION, 'env', `HOME=${profile.home}`, ...command],
    });
  });
  afterAll(async () => {
    await suite.end();
    server?.close();
  });

  it('reads and writes inside a data folder and refuses the rest', async () => {
    const data = join(profile.home, 'Tavik/vellora');
    expect(await call(program, 'fs.mkdir', { path: `${data}/scratch`, recursive: true })).toEqual({ ok: null });
    expect(await call(program, 'fs.write_text_file', { path: `${data}/scratch/a.md`, data: '卡片\n' })).toEqual({
      ok: null,
    });
    expect(await call(program, 'fs.read_text_file', { path: `${data}/scratch/a.md` })).toEqual({ ok: '卡片\n' });
    expect(await call(program, 'fs.read_dir', { path: `${data}/scratch` })).toEqual({
      ok: [{ name: 'a.md', isFile: true, isDirectory: false, isSymlink: false }],
    });
    await writeFile(join(data, 'scratch/big5.md'), Buffer.from([0xa5, 0x64, 0xa4, 0xf9]));
    expect(await call(program, 'fs.read_text_file', { path: `${data}/scratch/big5.md` })).toEqual({
      error: `read ${data}/scratch/big5.md failed: stream did not contain valid UTF-8`,
    });
    const outside = join(profile.home, 'Tavik/index.json');
    expect(await call(program, 'fs.write_text_file', { path: outside, data: 'x' })).toEqual({
      error: `不允許存取這個路徑: ${outside}`,
    });
    expect(await call(program, 'fs.read_text_file', { path: `${data}/../../.bashrc` })).toEqual({
      error: `不允許存取這個路徑: ${data}/../../.bashrc`,
    });
    expect(existsSync(outside)).toBe(false);
    expect(await call(program, 'window.minimize')).toEqual({ error: 'Command window.minimize not allowed by ACL' });
  });

  it('streams an HTTP body from 127.0.0.1 and refuses a redirect away from the scope', async () => {
    const first = await program.evaluate<{ rid: number; status: number; piece: string }>(`
      const invoke = window.__TAVIK__.invoke;
      const rid = await invoke('http.fetch', { method: 'GET', url: ${JSON.stringify(origin + '/stream')}, headers: [] });
      const head = await invoke('http.fetch_send', { rid });
      return { rid, status: head.status, piece: atob(await invoke('http.fetch_read_body', { rid })) };`);
    endStream();
    const rest = await program.evaluate<string[]>(`
      const invoke = window.__TAVIK__.invoke;
      const pieces = [];
      for (let piece; (piece = await invoke('http.fetch_read_body', { rid: ${first.rid} })) !== null; ) pieces.push(atob(piece));
      return pieces;`);
    const result = { status: first.status, pieces: [first.piece, ...rest] };
    expect(result.status).toBe(200);
    expect(result.pieces.join('')).toBe('data: 1\n\ndata: [DONE]\n\n');
    expect(result.pieces.length).toBeGreaterThan(1);
    const away = await program.evaluate<Outcome>(`
      const invoke = window.__TAVIK__.invoke;
      const rid = await invoke('http.fetch', { method: 'GET', url: ${JSON.stringify(origin + '/away')} });
      try { return { ok: await invoke('http.fetch_send', { rid }) }; } catch (error) { return { error: String(error) }; }`);
    expect(away).toEqual({ error: '不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/' });
  });

  it('keeps the endpoint key in the keyring', async () => {
    expect(await call(program, 'read_endpoint_key')).toEqual({ ok: null });
    expect(await call(program, 'store_endpoint_key', { key: 'sk-端點' })).toEqual({ ok: null });
    expect(await call(program, 'read_endpoint_key')).toEqual({ ok: 'sk-端點' });
    expect(await call(program, 'delete_endpoint_key')).toEqual({ ok: null });
    expect(await call(program, 'read_endpoint_key')).toEqual({ ok: null });
    expect(await call(program, 'delete_endpoint_key')).toEqual({ ok: null });
  });
});

describe('ending the program', () => {
  it('ends at once while a chooser is open and an HTTP request stalls', async () => {
    const silent = createServer(() => {}); // never answers
    await new Promise<void>((r) => silent.listen(0, '127.0.0.1', r));
    const url = `http://127.0.0.1:${(silent.address() as { port: number }).port}/`;
    const program = await suite.launch();
    try {
      await program.firstPaint;
      void call(program, 'dialog.open', { directory: true, title: '選擇資料夾' });
      void program
        .evaluate(
          `const rid = await window.__TAVIK__.invoke('http.fetch', { method: 'GET', url: ${JSON.stringify(url)} });
                   return await window.__TAVIK__.invoke('http.fetch_send', { rid });`,
        )
        .catch(() => {});
      const windows = await waitFor(
        () => topLevelWindows(suite.display),
        (found) => found.some((w) => w.title === '選擇資料夾'),
      );
      // The chooser belongs to the program's window, so it stays above it and holds its input.
      const idOf = (title: string) => windows.find((w) => w.title === title)?.id ?? 'none';
      const { stdout } = await execFileAsync('xprop', [
        '-display',
        suite.display.name,
        '-id',
        idOf('選擇資料夾'),
        'WM_TRANSIENT_FOR',
      ]);
      expect(stdout).toContain(`window id # ${idOf('Tavik')}`);
      // It must end by itself rather than wait on the chooser or the request; one that hangs is killed at
      // the deadline, which is generous for a loaded machine, and then names SIGKILL.
      expect(await program.stop(20_000)).toEqual({ code: 0, signal: null });
    } finally {
      silent.closeAllConnections();
      silent.close();
    }
  });
});
