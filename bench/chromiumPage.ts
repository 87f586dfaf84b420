// Runs a benchmark's driver script in the page's production build in headless Chromium, window 1280 × 800,
// on the browser's in-memory box with the test surface installed, and answers what its entry answers.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { pageUrl, startPreviewServer, stopPreviewServer } from '../e2e/browser/harness';

export async function runDriverInChromium<T>(driverPath: string, entry: string): Promise<T> {
  const timing = await readFile(join(import.meta.dirname, 'pageTiming.js'), 'utf8');
  const driver = await readFile(driverPath, 'utf8');
  await startPreviewServer();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    // The test surface is installed under the desktop host's test build, which this stands in for.
    await page.addInitScript(() => {
      (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { tavikTestHook: {} } };
    });
    await page.goto(pageUrl());
    await page.waitForFunction(() => 'loadBox' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
    await page.evaluate('window.__tavikTest.startupWritten()');
    await page.addScriptTag({ content: timing });
    await page.addScriptTag({ content: driver });
    return (await page.evaluate(`${entry}()`)) as T;
  } finally {
    await browser.close();
    stopPreviewServer();
  }
}
