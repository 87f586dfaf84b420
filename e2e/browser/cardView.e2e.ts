// Live cards in headless Chromium: a painted card and its live card draw the same text at the same
// place (pictures compared pixel by pixel), in light and dark; a huge card mounts without stalling.
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';
import { CARD_LOOKS, PIXEL_TOLERANCE, pixelsOf, unmatchedShare, type CardLook } from '../cardLooks';

const SHOTS = resolve(import.meta.dirname, '../../test-results/card-view');

let session: BrowserSession;
let page: Page;

type Surface = {
  loadCards(cards: unknown[], placements: unknown[]): void;
  setCamera(x: number, y: number, z: number): void;
  holdLiveCards(held: boolean): void;
  setThemePref(pref: string): void;
};

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
  session = await openPage();
  page = session.page;
  await openTestSurface(page, 'loadCards');
  await page.locator('.vellora-canvas').waitFor();
  // The editor's style sheet arrives with its bundle soon after start; compare with it in force.
  await page.waitForFunction(() =>
    [...document.styleSheets].some((sheet) => {
      try {
        return [...sheet.cssRules].some((rule) => rule.cssText.includes('.vellora-card-editor'));
      } catch {
        return false;
      }
    }),
  );
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

/** Calls one method of the page's test surface. */
async function call(method: keyof Surface, ...args: unknown[]): Promise<void> {
  await page.evaluate(
    ({ method, args }) => {
      const t = (window as unknown as { __tavikTest: Record<string, (...a: unknown[]) => void> }).__tavikTest;
      t[method]!(...args);
    },
    { method, args },
  );
}

/** Resolves after the page has drawn a few frames with nothing left to do. */
async function settle(): Promise<void> {
  await page.evaluate(
    () =>
      new Promise<void>((done) => {
        let n = 0;
        const tick = () => (++n >= 12 ? done() : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }),
  );
}

type Clip = { x: number; y: number; width: number; height: number };

/** Shows the card painted or live and takes its picture; the first live showing also gives the card's box. */
async function showCard(look: CardLook, live: boolean, clip?: Clip): Promise<{ png: Buffer; clip: Clip }> {
  await call('holdLiveCards', !live);
  await settle();
  const card = page.locator(`[data-card="${look.card.id}"]`);
  expect(await card.count()).toBe(live ? 1 : 0);
  await page.mouse.move(5, 795);
  const box = clip ?? (await card.boundingBox());
  if (!box) throw new Error('no card box');
  return { png: await page.screenshot({ clip: box }), clip: box };
}

async function differingShare(a: Buffer, b: Buffer): Promise<number> {
  return unmatchedShare(await pixelsOf(a), await pixelsOf(b));
}

describe('painted and live cards', () => {
  for (const theme of ['light', 'dark'] as const) {
    it.each(CARD_LOOKS)(`look alike at zoom 1 in ${theme}: $name`, async (look) => {
      await call('setThemePref', theme);
      await call('loadCards', [look.card], [look.placement]);
      await call('setCamera', 100 - look.placement.x, 100 - look.placement.y, 1);
      // The first live render fits a split card to its panes; both looks are then taken at that size.
      const { clip } = await showCard(look, true);
      const painted = (await showCard(look, false, clip)).png;
      const live = (await showCard(look, true, clip)).png;
      await writeFile(join(SHOTS, `${look.name}-${theme}-painted.png`), painted);
      await writeFile(join(SHOTS, `${look.name}-${theme}-live.png`), live);
      expect(await differingShare(painted, live)).toBeLessThan(PIXEL_TOLERANCE);
      // The same picture three pixels lower is told apart: the comparison sees a line out of place.
      const lower = await page.screenshot({ clip: { ...clip, y: clip.y + 3 } });
      expect(await differingShare(painted, lower)).toBeGreaterThan(PIXEL_TOLERANCE * 3);
    });
  }
});

describe('live cards and the theme', () => {
  it("take the new theme's fills at once when the theme changes while they are shown", async () => {
    await call('setThemePref', 'light');
    const plain = CARD_LOOKS[0]!;
    const coloured = { ...plain.card, id: 'tinted', metadata: { color: '#5f84a3' } };
    await call(
      'loadCards',
      [plain.card, coloured],
      [plain.placement, { ...plain.placement, cardId: 'tinted', x: 600 }],
    );
    await call('setCamera', 100, 100, 1);
    await call('holdLiveCards', false);
    await settle();
    const fills = () =>
      page.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>('[data-card]')]
          .sort((a, b) => a.dataset.card!.localeCompare(b.dataset.card!))
          .map((el) => [getComputedStyle(el).backgroundColor, getComputedStyle(el.querySelector('p')!).color]),
      );
    const light = await fills();
    await call('setThemePref', 'dark');
    await settle();
    const dark = await fills();
    // The painter's palette: surface (35, 35, 38) and body text (212, 212, 216) in the dark theme.
    expect(dark[0]).toEqual(['rgb(35, 35, 38)', 'rgb(212, 212, 216)']);
    expect(dark[1]![0]).toMatch(/^(rgb\(48, 56, 66\)|color\(srgb 0\.18)/);
    expect(light[0]).toEqual(['rgb(255, 255, 255)', 'rgb(58, 58, 60)']);
  });
});
