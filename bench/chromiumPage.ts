// Headless Chromium for the benchmarks: the page's production build in a window of 1280 × 800, on the browser's
// in-memory box with the test surface installed.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { openTestSurface, startPreviewServer, stopPreviewServer } from '../e2e/browser/harness';

/** Serves the build and starts the browser for `work`, and stops both once it has ended. */
export async function withChromium<T>(work: (browser: Browser) => Promise<T>): Promise<T> {
  await startPreviewServer();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  try {
    return await work(browser);
  } finally {
    await browser.close();
    stopPreviewServer();
  }
}

/** Opens the page once the test surface offers `ready` (one of its calls). */
export async function openTestPage(browser: Browser, ready: string, deviceScaleFactor = 1): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, deviceScaleFactor });
  await openTestSurface(page, ready);
  return page;
}

/** Runs a driver script in a page whose start-up writes are done, and answers what its entry answers. */
export function runDriverInChromium<T>(driverPath: string, entry: string): Promise<T> {
  return withChromium(async (browser) => {
    const timing = await readFile(join(import.meta.dirname, 'pageTiming.js'), 'utf8');
    const driver = await readFile(driverPath, 'utf8');
    const page = await openTestPage(browser, 'loadBox');
    await page.evaluate('window.__tavikTest.startupWritten()');
    await page.addScriptTag({ content: timing });
    await page.addScriptTag({ content: driver });
    return (await page.evaluate(`${entry}()`)) as T;
  });
}
