// Starts the real desktop program under a private X server with a fresh home and runtime folder,
// and drives it through the hooks of its test build (tavik-test): script evaluated in the page and
// the state of its window. Other suites reuse launch() and the X helpers.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm, chmod, mkdir } from 'node:fs/promises';
import { connect, type Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { itemAt } from '../../src/lib/items';

const ROOT = resolve(import.meta.dirname, '../..');
/** Where tavik and tavik-test were built; scripts/build-host.sh builds them in host/build. */
export const BUILD_DIR = process.env.TAVIK_BUILD_DIR ?? join(ROOT, 'host/build');
/** The page builds the executables embed: the release page (tavik) and the test page (tavik-test). */
export const DIST_DIR = process.env.TAVIK_DIST_DIR ?? join(ROOT, 'dist');
export const TEST_DIST_DIR = process.env.TAVIK_TEST_DIST_DIR ?? join(ROOT, 'dist-test');

const execFileAsync = promisify(execFile);
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export interface Display {
  name: string;
  stop(): void;
}

/** A private X server; -displayfd lets it choose a free display number. Without -noreset it resets
 * when its last client leaves, and a program started again at that moment cannot open the display. */
export async function startDisplay(size = '1920x1080'): Promise<Display> {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const number = await new Promise<string>((resolveNumber, reject) => {
    let text = '';
    server.stdio[3]!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolveNumber(text.trim());
    });
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return { name: `:${number}`, stop: () => server.kill('SIGTERM') };
}

export interface Profile {
  home: string;
  runtimeDir: string;
  /** The program's temporary folder, so what it keeps there (the tools' work folders) goes with the profile. */
  tempDir: string;
  remove(): Promise<void>;
}

/** A fresh home and runtime folder, as a new user of the machine would have. */
export async function freshProfile(): Promise<Profile> {
  const base = await mkdtemp(join(tmpdir(), 'tavik-e2e-'));
  const home = join(base, 'home');
  const runtimeDir = join(base, 'run');
  const tempDir = join(base, 'tmp');
  await mkdir(home);
  await mkdir(runtimeDir);
  await mkdir(tempDir);
  await chmod(runtimeDir, 0o700);
  return {
    home,
    runtimeDir,
    tempDir,
    remove: () => rm(base, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }),
  };
}

export function programEnv(display: string | undefined, profile: Profile, extra: Record<string, string> = {}) {
  const env: Record<string, string> = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (value !== undefined && !/^(XDG_|DISPLAY$|WAYLAND_DISPLAY$|DBUS_SESSION_BUS_ADDRESS$)/.test(key)) {
      env[key] = value;
    }
  }
  return {
    ...env,
    ...(display ? { DISPLAY: display } : {}),
    HOME: profile.home,
    XDG_RUNTIME_DIR: profile.runtimeDir,
    TMPDIR: profile.tempDir,
    NO_AT_BRIDGE: '1',
    // GTK keeps settings such as the file chooser's size through a D-Bus service that outlives the
    // program and would write them into the profile after the test removed it.
    GSETTINGS_BACKEND: 'memory',
    ...extra,
  };
}

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

export interface RunningProgram {
  process: ChildProcess;
  profile: Profile;
  /** Everything the program wrote to standard output and error so far. */
  output(): string;
  exited: Promise<Exit>;
  /** Runs an async function body in the page and answers its JSON value. */
  evaluate<T>(body: string): Promise<T>;
  /** title, width, height and visibility of a window, or null when it does not exist. */
  windowState(label?: string): Promise<WindowState | null>;
  /** Whether the program's windows are asked for the dark theme (false also when they follow the system). */
  preferDarkTheme(): Promise<boolean>;
  /** Asks the window for a size; the window system answers later, so poll windowState for the result. */
  resizeWindow(width: number, height: number, label?: string): Promise<void>;
  /** Resolves once the page has painted (two frames after DOMContentLoaded). */
  firstPaint: Promise<void>;
  /** Resolves once the page's start has finished writing to the data folder (welcome cards, log line) and the
   * board has replaced the loading screen. */
  startupWritten(): Promise<void>;
  /** SIGTERM, then SIGKILL when it has not ended after graceMs (then the exit names SIGKILL). */
  stop(graceMs?: number): Promise<Exit>;
}

export interface WindowState {
  title: string;
  width: number;
  height: number;
  visible: boolean;
}

export interface LaunchOptions {
  display: Display;
  profile?: Profile;
  /** tavik-test (default) carries the test hooks; tavik is the released program. */
  binary?: 'tavik' | 'tavik-test';
  /** Wraps the command line, e.g. to run it in a private mount namespace. */
  wrap?: (command: string[]) => string[];
  /** More environment, e.g. GDK_SCALE for a device pixel ratio of 2. */
  env?: Record<string, string>;
}

class HookClient {
  private socket?: Socket;
  private buffer = '';
  private nextId = 1;
  private readonly waiting = new Map<number, (answer: { value?: unknown; error?: string }) => void>();

  constructor(private readonly path: string) {}

  private async connection(): Promise<Socket> {
    if (this.socket) return this.socket;
    const deadline = Date.now() + 20_000;
    for (;;) {
      try {
        this.socket = await new Promise<Socket>((resolveSocket, reject) => {
          const socket = connect(this.path, () => resolveSocket(socket));
          socket.once('error', reject);
        });
        break;
      } catch (error) {
        if (Date.now() > deadline)
          throw new Error(`test hook socket ${this.path} did not open: ${error}`, { cause: error });
        await sleep(50);
      }
    }
    this.socket.on('data', (chunk) => {
      this.buffer += chunk.toString('utf8');
      for (let end; (end = this.buffer.indexOf('\n')) >= 0;) {
        const answer = JSON.parse(this.buffer.slice(0, end));
        this.buffer = this.buffer.slice(end + 1);
        this.waiting.get(answer.id)?.(answer);
        this.waiting.delete(answer.id);
      }
    });
    return this.socket;
  }

  async request<T>(request: Record<string, unknown>): Promise<T> {
    const socket = await this.connection();
    const id = this.nextId++;
    const answer = await new Promise<{ value?: unknown; error?: string }>((resolveAnswer) => {
      this.waiting.set(id, resolveAnswer);
      socket.write(JSON.stringify({ ...request, id }) + '\n');
    });
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  }

  close() {
    this.socket?.destroy();
  }
}

export async function launch(options: LaunchOptions): Promise<RunningProgram> {
  const profile = options.profile ?? (await freshProfile());
  const hookPath = join(profile.runtimeDir, 'test-hook.sock');
  const command = [join(BUILD_DIR, options.binary ?? 'tavik-test')];
  const [file, ...args] = options.wrap ? options.wrap(command) : command;
  if (file === undefined) throw new Error('launch: the wrapped command is empty');
  const child = spawn(file, args, {
    env: programEnv(options.display.name, profile, { TAVIK_TEST_HOOK: hookPath, ...options.env }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let painted: () => void;
  const firstPaint = new Promise<void>((r) => (painted = r));
  for (const stream of [child.stdout!, child.stderr!]) {
    stream.on('data', (chunk: Buffer) => {
      output += chunk.toString('utf8');
      if (output.includes('[test-hook] first-paint')) painted();
    });
  }
  const exited = new Promise<Exit>((r) => {
    child.once('exit', (code, signal) => r({ code, signal }));
    child.once('error', (error) => {
      output += `cannot start ${command[0]}: ${error.message}\n`;
      r({ code: null, signal: null });
    });
  });
  const hooks = new HookClient(hookPath);
  exited.then(() => hooks.close());
  const paintedOrEnded = Promise.race([
    firstPaint,
    exited.then((exit) => {
      throw new Error(`program ended before its first paint (${JSON.stringify(exit)}):\n${output}`);
    }),
  ]);
  paintedOrEnded.catch(() => {}); // only an error for those who wait for the paint
  return {
    process: child,
    profile,
    output: () => output,
    exited,
    evaluate: (body) => hooks.request({ eval: body }),
    windowState: (label = 'main') => hooks.request({ window: label }),
    preferDarkTheme: () => hooks.request({ preferDarkTheme: true }),
    resizeWindow: async (width, height, label = 'main') => {
      await hooks.request({ window: label, resize: [width, height] });
    },
    firstPaint: paintedOrEnded,
    startupWritten: async () => {
      await paintedOrEnded;
      // The test surface appears with the page's first render; its promise settles after the start's writes.
      // The board replaces the loading screen on a render of its own, which a busy machine may draw after them.
      await hooks.request({
        eval: `while (!window.__tavikTest) await new Promise((r) => setTimeout(r, 20));
               await window.__tavikTest.startupWritten();
               for (const until = Date.now() + 30_000; !document.querySelector('.vellora-canvas'); ) {
                 if (Date.now() > until) throw new Error('no board after the start: ' + document.body.innerText.slice(0, 300));
                 await new Promise((r) => setTimeout(r, 20));
               }
               return null;`,
      });
    },
    async stop(graceMs = 5_000) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
        await exited;
        clearTimeout(timer);
      }
      hooks.close();
      return exited;
    },
  };
}

/** Runs the program to its end, e.g. a second launch; answers its exit and output. One still running after
 * the deadline (which only bounds a hang, on a machine of any load) is killed and answers SIGKILL. */
export function runToEnd(
  display: string | undefined,
  profile: Profile,
  binary: 'tavik' | 'tavik-test' = 'tavik',
  timeoutMs = 30_000,
): Promise<Exit & { output: string }> {
  const child = spawn(join(BUILD_DIR, binary), [], {
    env: programEnv(display, profile),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout!.on('data', (c: Buffer) => (output += c.toString()));
  child.stderr!.on('data', (c: Buffer) => (output += c.toString()));
  const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
  return new Promise((r) => {
    const end = (code: number | null, signal: NodeJS.Signals | null) => {
      clearTimeout(timer);
      r({ code, signal, output });
    };
    child.once('exit', end);
    child.once('error', (error) => {
      output += `cannot start ${binary}: ${error.message}\n`;
      end(null, null);
    });
  });
}

export interface XWindow {
  id: string;
  title: string;
  width: number;
  height: number;
}

/** The top-level windows the X server shows, as xwininfo lists them. */
export async function topLevelWindows(display: Display): Promise<XWindow[]> {
  const { stdout } = await execFileAsync('xwininfo', ['-display', display.name, '-root', '-children']);
  const windows: XWindow[] = [];
  for (const line of stdout.split('\n')) {
    const match = /^\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+/.exec(line);
    if (!match) continue;
    const group = (n: number) => itemAt(match, n);
    windows.push({ id: group(1), title: group(2), width: Number(group(3)), height: Number(group(4)) });
  }
  return windows;
}

/** The X client message a window manager sends when the user closes a window. */
const WM_DELETE_WINDOW_SCRIPT = `
import ctypes, sys
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
d = x.XOpenDisplay(sys.argv[1].encode())
class Event(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]
window = int(sys.argv[2], 16)
e = Event(type=33, window=window, message_type=x.XInternAtom(d, b'WM_PROTOCOLS', 0), format=32)
e.data[0] = x.XInternAtom(d, b'WM_DELETE_WINDOW', 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
`;

/** Asks the top-level window with this title to close, as a window manager does when the user closes it. */
export async function requestWindowClose(display: Display, title = 'Tavik'): Promise<void> {
  const window = (await topLevelWindows(display)).find((w) => w.title === title);
  if (!window) throw new Error(`no top-level window titled ${title}`);
  await execFileAsync('python3', ['-c', WM_DELETE_WINDOW_SCRIPT, display.name, window.id]);
}

/** Saves a picture of the top-level window with this title (ImageMagick's import). */
export async function screenshotWindow(display: Display, path: string, title = 'Tavik'): Promise<void> {
  const window = (await topLevelWindows(display)).find((w) => w.title === title);
  if (!window) throw new Error(`no top-level window titled ${title}`);
  await execFileAsync('import', ['-display', display.name, '-window', window.id, path]);
}

/** Polls `read` until `accept` holds or the time is up (generous, for a busy machine); answers the last value read. */
export async function waitFor<T>(read: () => Promise<T>, accept: (value: T) => boolean, ms = 30_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (accept(value) || Date.now() > deadline) return value;
    await sleep(50);
  }
}
