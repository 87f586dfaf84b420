// Menus and popovers opened near the window's edges, with Chromium's own mouse: every box lies inside the window,
// and one taller than the window scrolls.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { TestBox } from '../../src/app/startup/testSurface';
import type { Card } from '../../src/store/types';
import { startWithFakeHost } from './fakeHost';
import { installTestSurface, openPage, pageUrl, stopPreviewServer, type BrowserSession } from './harness';

let session: BrowserSession;
let page: Page;

const card = (id: string, md: string): Card => ({ id, md, metadata: {}, createdAt: 1, updatedAt: 1 });
const box = (id: string, x: number, y: number) => ({ cardId: id, x, y, width: 300, height: 200 });

beforeAll(async () => {
  session = await openPage();
  page = session.page;
  await page.setViewportSize({ width: 1280, height: 800 });
  page.setDefaultTimeout(8_000);
  await installTestSurface(page);
  await startWithFakeHost(page, {});
  await page.goto(pageUrl());
  await page.waitForFunction(() => 'loadBox' in ((window as { __tavikTest?: object }).__tavikTest ?? {}));
  await page.locator('.vellora-canvas').waitFor();
  await page.evaluate('window.__tavikTest.startupWritten()');
  const board: TestBox = {
    cards: [card('low-a', '# 左下'), card('low-b', '# 右下'), card('corner', '# 角落')],
    placements: [box('low-a', 300, 560), box('low-b', 640, 560), box('corner', 960, 560)],
  };
  await page.evaluate((b) => {
    const t = (window as unknown as { __tavikTest: { loadBox(b: TestBox): void; setCamera(...a: number[]): void } })
      .__tavikTest;
    t.loadBox(b);
    t.setCamera(0, 0, 1);
  }, board as never);
  await page.locator('[data-card="corner"]').waitFor();
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

/** The boxes of the open menus and popovers that reach outside the window. */
const outside = () =>
  page.evaluate(() =>
    [...document.querySelectorAll('[role="menu"], .vellora-mst-popover')].flatMap((el) => {
      const r = el.getBoundingClientRect();
      const inside = r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
      return inside ? [] : [`${el.className} ${[r.left, r.top, r.right, r.bottom].map(Math.round)}`];
    }),
  );

const select = (ids: string[]) =>
  page.evaluate(
    (i) => (window as unknown as { __tavikTest: { select(i: string[]): void } }).__tavikTest.select(i),
    ids,
  );

it('keeps the menus of cards near the bottom and the right edge inside the window', async () => {
  await page.mouse.click(1240, 745, { button: 'right' });
  await page.locator('.vellora-context-menu').getByText('卡片資訊').waitFor();
  expect(await outside()).toEqual([]);
  await page.keyboard.press('Escape');

  await page.mouse.click(1270, 790, { button: 'right' });
  await page.locator('.vellora-canvas-menu').first().waitFor();
  expect(await outside()).toEqual([]);
  await page.keyboard.press('Escape');
});

it('keeps the selection toolbar’s 更多 menu and its popovers inside the window', async () => {
  await select(['low-a', 'low-b']);
  const toolbar = page.locator('.vellora-multiselect-toolbar');
  await toolbar.locator('button[title^="更多"]').click();
  const more = page.locator('.vellora-mst-menu');
  await more.getByText('刪除 2 張卡').waitFor();
  expect(await outside()).toEqual([]);
  // Both ends of the menu can be reached.
  await more.getByText('刪除 2 張卡').hover();
  await toolbar.locator('button[title="排版"]').click();
  await page.locator('.vellora-mst-popover').waitFor();
  expect(await outside()).toEqual([]);
  await toolbar.locator('button[title="排版"]').click();
  await select([]);
});

it('gives a menu taller than the window the window’s height and a scroll bar', async () => {
  await page.setViewportSize({ width: 1280, height: 300 });
  // The corner card moves up under the pointer.
  await page.evaluate(() =>
    (window as unknown as { __tavikTest: { setCamera(...a: number[]): void } }).__tavikTest.setCamera(0, -450, 1),
  );
  try {
    // The live card is under the pointer once the board has drawn the new camera.
    await expect
      .poll(() =>
        page.evaluate(() => document.elementFromPoint(1100, 150)?.closest('[data-card]')?.getAttribute('data-card')),
      )
      .toBe('corner');
    await page.mouse.click(1100, 150, { button: 'right' });
    const menu = page.locator('.vellora-context-menu');
    await menu.getByText('卡片資訊').waitFor();
    expect(await outside()).toEqual([]);
    const scroll = await menu.evaluate((el) => [el.scrollHeight > el.clientHeight, getComputedStyle(el).overflowY]);
    expect(scroll).toEqual([true, 'auto']);
    await page.keyboard.press('Escape');
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate(() =>
      (window as unknown as { __tavikTest: { setCamera(...a: number[]): void } }).__tavikTest.setCamera(0, 0, 1),
    );
  }
});
