// A stand-in desktop host for the browser suites: window.__TAVIK__ answering from an in-memory file
// system, so the page runs in desktop mode with a data folder the test seeds and reads.
import type { Page } from 'playwright-core';

export const FAKE_HOME = '/home/tester';
export const FAKE_DATA = `${FAKE_HOME}/Tavik/vellora`;

/** Card file text with the given id and body. */
export function cardFile(id: string, md: string): string {
  return `---\nid: ${id}\nmetadata: {}\ncreatedAt: 1\nupdatedAt: 1\n---\n${md}`;
}

/** The arguments of the file commands, by the names the page sends. */
interface FileArgs {
  path: string;
  data: string;
  oldPath: string;
  newPath: string;
  fromPath: string;
  toPath: string;
}

function installFakeHost({ seed, accent }: { seed: Record<string, string>; accent: object | null }): void {
  const files = new Map<string, string>(Object.entries(seed));
  const isDir = (p: string) => [...files.keys()].some((f) => f.startsWith(`${p}/`));
  // The real host rejects with its plain error text, not an Error.
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
  const fail = (message: string) => Promise.reject(message);
  const commands: Record<string, (a: FileArgs) => unknown> = {
    'path.resolve_directory': () => '/home/tester',
    'app.version': () => '9.9.9-test',
    system_accent: () => accent,
    'window.set_theme': () => null,
    'event.listen': () => 1,
    'event.unlisten': () => null,
    'fs.exists': ({ path }) => files.has(path) || isDir(path),
    'fs.mkdir': () => null,
    'fs.read_dir': ({ path }) => {
      const names = new Map<string, boolean>();
      for (const f of files.keys()) {
        if (!f.startsWith(`${path}/`)) continue;
        const rest = f.slice(path.length + 1);
        names.set(rest.split('/')[0]!, !rest.includes('/'));
      }
      if (names.size === 0) return fail(`read_dir ${path}: no such folder`);
      return [...names].map(([name, isFile]) => ({ name, isFile, isDirectory: !isFile }));
    },
    'fs.read_text_file': ({ path }) => (files.has(path) ? files.get(path) : fail(`read ${path}: no such file`)),
    'fs.write_text_file': ({ path, data }) => void files.set(path, data),
    'fs.remove': ({ path }) => {
      for (const f of [...files.keys()]) if (f === path || f.startsWith(`${path}/`)) files.delete(f);
    },
    'fs.rename': ({ oldPath, newPath }) => {
      files.set(newPath, files.get(oldPath) ?? '');
      files.delete(oldPath);
    },
    'fs.copy_file': ({ fromPath, toPath }) => void files.set(toPath, files.get(fromPath) ?? ''),
    open_file_dialog_read: () => null,
    save_file_dialog: () => false,
    lock_data_folder: () => ({ held: true, reached: false }),
  };
  (globalThis as Record<string, unknown>).__fakeFiles = files;
  (globalThis as Record<string, unknown>).__TAVIK__ = {
    invoke: (cmd: string, args: FileArgs) => {
      const command = commands[cmd];
      if (!command) return fail(`unknown command ${cmd}`);
      return Promise.resolve().then(() => command(args));
    },
    channel: () => 1,
  };
}

/**
 * Installs the fake host before the page's scripts run, with these files (absolute paths) on its disk and
 * this answer to the system accent question.
 */
export async function startWithFakeHost(
  page: Page,
  files: Record<string, string>,
  accent: object | null = null,
): Promise<void> {
  await page.addInitScript(installFakeHost, { seed: files, accent });
}

/** A file of the fake host's disk as the page last wrote it, or null. */
export function fakeFile(page: Page, path: string): Promise<string | null> {
  return page.evaluate((p) => (globalThis as { __fakeFiles?: Map<string, string> }).__fakeFiles?.get(p) ?? null, path);
}
