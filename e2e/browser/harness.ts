// Serves the test page's build (dist-test/: the production build with its test surface, made by
// `vite build --mode test-page`) with Vite's preview server and opens it in Debian's Chromium.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';

const ROOT = resolve(import.meta.dirname, '../..');
let url = '';

/** The preview server's address; set once `startPreviewServer` (or `openPage`) has resolved. */
export function pageUrl(): string {
  return url;
}

/** A port nobody listens on now, so several checkouts can run their suites side by side. */
function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() =>
        typeof address === 'object' && address ? resolvePort(address.port) : reject(new Error('no port')),
      );
    });
  });
}

export interface BrowserSession {
  browser: Browser;
  page: Page;
  close(): Promise<void>;
}

async function waitForServer(url: string, deadlineMs: number): Promise<void> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error(`preview server did not answer at ${url}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Vite allows one preview server per project at a time, so suites share this one.
let server: ChildProcess | undefined;

export async function startPreviewServer(): Promise<void> {
  if (server) return;
  if (!existsSync(join(ROOT, 'dist-test/index.html'))) {
    throw new Error(
      'no test page in dist-test/: build it with ./scripts/build-host.sh or npx vite build --mode test-page',
    );
  }
  const port = await freePort();
  url = `http://127.0.0.1:${port}/`;
  server = spawn(
    process.execPath,
    [
      join(ROOT, 'node_modules/vite/bin/vite.js'),
      'preview',
      '--host',
      '127.0.0.1',
      '--port',
      String(port),
      '--strictPort',
      '--outDir',
      'dist-test',
    ],
    { cwd: ROOT, stdio: 'ignore' },
  );
  await waitForServer(url, 20_000);
}

export function stopPreviewServer(): void {
  server?.kill('SIGTERM');
  server = undefined;
}

export async function openPage(args: string[] = []): Promise<BrowserSession> {
  await startPreviewServer();
  return openBrowser({ args });
}

/** Chromium on a fresh profile, for a page served by whatever server the suite runs. */
export async function openBrowser(
  options: { deviceScaleFactor?: number; args?: string[] } = {},
): Promise<BrowserSession> {
  const { args = [], ...pageOptions } = options;
  // Playwright gives every launch a fresh, throw-away profile.
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...args,
    ],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, ...pageOptions });
  return {
    browser,
    page,
    close: () => browser.close(),
  };
}

/** Installs the page's test surface for the page's next loads, as the desktop host's test build does. */
export async function installTestSurface(page: Page): Promise<void> {
  await page.addInitScript(() => {
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { tavikTestHook: {} } };
  });
}

/** Loads the build with the test surface installed and waits until the surface offers `ready`. */
export async function openTestSurface(page: Page, ready: string): Promise<void> {
  await installTestSurface(page);
  await page.goto(pageUrl());
  await page.waitForFunction((name) => name in ((window as { __tavikTest?: object }).__tavikTest ?? {}), ready);
}
