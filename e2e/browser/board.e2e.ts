// The board in headless Chromium on a generated box: how many live card elements each tier and the fade
// have, how many appear per frame, and pictures of both looks in light and dark.
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';

const SHOTS = resolve(import.meta.dirname, '../../test-results/board');

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
  session = await openPage();
  page = session.page;
  await openTestSurface(page, 'seedBox');
  await page.locator('.vellora-canvas').waitFor();
  await page.evaluate(() => {
    const t = (window as unknown as { __tavikTest: { seedBox(o: object): void } }).__tavikTest;
    t.seedBox({ count: 400, columns: 20 });
  });
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

/** Sets the camera so that world point (wx, wy) is at the board's centre. */
async function look(wx: number, wy: number, zoom: number): Promise<void> {
  await page.evaluate(
    ({ wx, wy, zoom }) => {
      const t = (window as unknown as { __tavikTest: { setCamera(x: number, y: number, z: number): void } })
        .__tavikTest;
      t.setCamera(640 - wx * zoom, 400 - wy * zoom, zoom);
    },
    { wx, wy, zoom },
  );
}

/** Waits until the number of live cards stays the same over several frames; answers it. */
async function settledLiveCount(): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((done) => {
        let last = -1;
        let same = 0;
        const tick = () => {
          const n = document.querySelectorAll('[data-card]').length;
          same = n === last ? same + 1 : 0;
          last = n;
          if (same >= 10) done(n);
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
  );
}

const hud = () => page.locator('.vellora-hud').textContent();

describe('the board in a browser', () => {
  it('shows live cards near the centre in the high tier and none in the low tier', async () => {
    await look(4800, 3200, 1);
    const high = await settledLiveCount();
    expect(high).toBeGreaterThan(4);
    expect(high).toBeLessThanOrEqual(300);
    await expect.poll(hud, { timeout: 5_000 }).toContain(`DOM: ${high} `);
    await look(4800, 3200, 0.2);
    expect(await settledLiveCount()).toBe(0);
    await expect.poll(hud, { timeout: 5_000 }).toMatch(/DOM: 0 {2}canvas: [1-9]\d* /);
  });

  it('mounts no live card during the fade, then never more new ones per frame than the budget allows', async () => {
    await look(4800, 3200, 0.2);
    expect(await settledLiveCount()).toBe(0);
    const timeline = await page.evaluate(
      ({ wx, wy }) =>
        new Promise<{ t: number; live: number; added: number }[]>((done) => {
          const frames: { t: number; live: number; added: number }[] = [];
          let added = 0;
          const observer = new MutationObserver((records) => {
            for (const r of records)
              for (const n of r.addedNodes) if (n instanceof Element && n.matches('[data-card]')) added++;
          });
          observer.observe(document.querySelector('.vellora-world')!, { childList: true });
          const t = (window as unknown as { __tavikTest: { setCamera(x: number, y: number, z: number): void } })
            .__tavikTest;
          const start = performance.now();
          t.setCamera(640 - wx, 400 - wy, 1);
          const tick = () => {
            frames.push({ t: performance.now() - start, live: document.querySelectorAll('[data-card]').length, added });
            added = 0;
            const last = frames.slice(-15);
            if (frames.length > 30 && last.every((f) => f.live === last[0]!.live && f.live > 0)) {
              observer.disconnect();
              done(frames);
            } else requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        }),
      { wx: 4800, wy: 3200 },
    );
    const firstLive = timeline.find((f) => f.live > 0)!;
    expect(firstLive.t).toBeGreaterThanOrEqual(200);
    expect(Math.max(...timeline.map((f) => f.added))).toBeLessThanOrEqual(6);
    // Cards arrive over several frames, not all at once.
    expect(timeline.filter((f) => f.added > 0).length).toBeGreaterThan(1);
  });

  it('keeps pictures of both looks in light and dark', async () => {
    for (const theme of ['light', 'dark'] as const) {
      await page.evaluate((theme) => localStorage.setItem('vellora.theme', theme), theme);
      await page.reload();
      await page.waitForFunction(() => 'seedBox' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
      await page.locator('.vellora-canvas').waitFor();
      await page.evaluate(() =>
        (window as unknown as { __tavikTest: { seedBox(o: object): void } }).__tavikTest.seedBox({
          count: 400,
          columns: 20,
        }),
      );
      for (const [name, zoom] of [
        ['wayfinding', 0.25],
        ['full', 0.6],
        ['live', 1],
      ] as const) {
        await look(1500, 900, zoom);
        await settledLiveCount();
        await page.screenshot({ path: join(SHOTS, `board-${name}-${theme}.png`) });
      }
    }
    expect(await page.locator('html').getAttribute('data-theme')).toBe('dark');
  });
});
