import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cardFile, FAKE_DATA, fakeFile, startWithFakeHost } from './fakeHost';
import { openPage, pageUrl, stopPreviewServer, type BrowserSession } from './harness';

let session: BrowserSession;
beforeAll(async () => {
  session = await openPage();
});
afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

const EMPTY_INDEX = JSON.stringify({ placements: [], links: [], sections: [] });

/** Two cards far apart, so fitting them all shows them well below 100 %. */
const TWO_CARDS = {
  [`${FAKE_DATA}/cards/card01.md`]: cardFile('card01', '# 第一張'),
  [`${FAKE_DATA}/cards/card02.md`]: cardFile('card02', '# 第二張'),
  [`${FAKE_DATA}/index.json`]: JSON.stringify({
    placements: [
      { cardId: 'card01', x: 0, y: 0, width: 480, height: 320 },
      { cardId: 'card02', x: 3000, y: 2000, width: 480, height: 320 },
    ],
    links: [],
    sections: [],
  }),
};

/** A fresh page on the main screen: in browser mode, or with the fake host and these files. */
async function mainScreen(files?: Record<string, string>, width = 1280, accent: object | null = null): Promise<Page> {
  const page = await session.browser.newPage({ viewport: { width, height: 800 } });
  if (files) await startWithFakeHost(page, files, accent);
  await page.goto(pageUrl());
  await page.locator('.vellora-toolbar').waitFor();
  return page;
}

const pct = (page: Page) => page.locator('.vellora-zoom-pct').innerText();

async function shown(page: Page, selector: string): Promise<boolean> {
  return page.locator(selector).first().isVisible();
}

describe('toolbar', () => {
  it.each([
    { width: 1000, labels: true, name: true, newLabel: true, brand: true, gear: true, more: false, newCard: true },
    { width: 900, labels: false, name: true, newLabel: true, brand: true, gear: true, more: false, newCard: true },
    { width: 700, labels: false, name: false, newLabel: false, brand: true, gear: true, more: false, newCard: true },
    { width: 500, labels: false, name: false, newLabel: false, brand: true, gear: true, more: false, newCard: true },
    { width: 340, labels: false, name: false, newLabel: false, brand: false, gear: false, more: true, newCard: true },
    { width: 190, labels: false, name: false, newLabel: false, brand: false, gear: false, more: true, newCard: false },
  ])('at $width px shows labels $labels, brand $brand, more $more, new card $newCard', async (row) => {
    const page = await mainScreen(undefined, row.width);
    try {
      expect({
        labels: await shown(page, '.vellora-toolbar-btn.is-labeled .label'),
        name: await shown(page, '.vellora-toolbar-brand-name'),
        newLabel: await shown(page, '.vellora-toolbar-new .label'),
        brand: await shown(page, '.vellora-toolbar-brand'),
        gear: await shown(page, '.vellora-toolbar [aria-label="設定"]'),
        more: await shown(page, '[aria-label="更多"]'),
        newCard: await shown(page, '.vellora-toolbar-new'),
      }).toEqual({ ...row, width: undefined });
    } finally {
      await page.close();
    }
  });

  it('with the left panel open measures its own width: the lead group goes and the menu carries the rest', async () => {
    const page = await mainScreen(undefined, 700);
    try {
      await page.click('[aria-label="開啟卡片庫"]');
      expect(await shown(page, '.vellora-toolbar-lead')).toBe(false);
      await page.click('[aria-label="更多"]');
      expect(await page.getByRole('menuitem').allInnerTexts()).toEqual(['時光機', '問 AI\nCtrl+Shift+L', '設定']);
    } finally {
      await page.close();
    }
  });

  it('overflow menu: focus on the first shown entry, Escape returns focus, an outside press or a second click closes', async () => {
    const page = await mainScreen(undefined, 340);
    try {
      const more = page.locator('[aria-label="更多"]');
      const menu = page.getByRole('menu');
      await more.click();
      await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('時光機');
      expect(await more.getAttribute('aria-expanded')).toBe('true');
      await page.keyboard.press('Escape');
      expect(await menu.count()).toBe(0);
      expect(await more.evaluate((el) => el === document.activeElement)).toBe(true);

      await more.click();
      await page.mouse.click(100, 400);
      expect(await menu.count()).toBe(0);
      await more.click();
      await more.click();
      expect(await menu.count()).toBe(0);

      await page.setViewportSize({ width: 190, height: 800 });
      await more.click();
      await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('新卡片');
      await page.getByRole('menuitem', { name: '設定' }).click();
      expect(await menu.count()).toBe(0);
      expect(await page.getByRole('dialog', { name: '設定' }).isVisible()).toBe(true);
    } finally {
      await page.close();
    }
  });
});

describe('zoom control and empty board', () => {
  it('follows the camera step by step down to 33 % and a click returns to 100 %', async () => {
    const page = await mainScreen();
    try {
      await page.click('.vellora-zoom-pct');
      await expect.poll(() => pct(page)).toBe('100%');
      for (const step of ['80%', '64%', '51%', '41%', '33%']) {
        await page.click('[aria-label="縮小"]');
        await expect.poll(() => pct(page)).toBe(step);
      }
      expect(await page.locator('.vellora-zoom-pct').getAttribute('aria-label')).toBe('目前 33%,點一下回到 100%');
      await page.click('.vellora-zoom-pct');
      await expect.poll(() => pct(page)).toBe('100%');
    } finally {
      await page.close();
    }
  });

  it('invites the first card on an empty board and leaves when it is placed', async () => {
    const page = await mainScreen({ [`${FAKE_DATA}/index.json`]: EMPTY_INDEX });
    try {
      const invitation = page.locator('.vellora-empty-board');
      expect(await invitation.getByRole('heading').innerText()).toBe('白板上還沒有卡片');
      expect(await page.locator('.vellora-version').innerText()).toBe('v9.9.9-test');
      await page.getByRole('button', { name: '寫第一張卡' }).click();
      expect(await invitation.count()).toBe(0);
      await expect
        .poll(async () => JSON.parse((await fakeFile(page, `${FAKE_DATA}/index.json`)) ?? '{}').placements?.length, {
          timeout: 10_000,
        })
        .toBe(1);
    } finally {
      await page.close();
    }
  });
});

describe('settings dialog', () => {
  const dialog = (page: Page) => page.getByRole('dialog', { name: '設定' });

  it('opens from the gear on the AI tab, keeps Tab inside, and Escape returns the focus to the gear', async () => {
    const page = await mainScreen();
    try {
      await page.click('.vellora-toolbar [aria-label="設定"]');
      expect(await dialog(page).getByRole('heading', { level: 2 }).allInnerTexts()).toEqual(['設定', 'AI 供應商']);
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('新手上路');
      // The board and the toolbar are hidden, not inert: what keeps the focus out must work both ways round.
      for (const layer of ['.vellora-canvas', '.vellora-toolbar']) {
        expect(await page.locator(layer).getAttribute('aria-hidden')).toBe('true');
      }
      expect(await page.locator('.vellora-canvas :is(button, a[href], [tabindex="0"])').count()).toBeGreaterThan(0);
      for (const key of [...Array<string>(3).fill('Shift+Tab'), ...Array<string>(12).fill('Tab')]) {
        await page.keyboard.press(key);
        expect(
          await page.evaluate(() => document.activeElement?.closest('.vellora-toolbar, .vellora-canvas') ?? null),
        ).toBeNull();
      }
      expect(await page.locator('.vellora-toast-stack').evaluate((el) => (el as HTMLElement).inert)).toBe(false);
      await page.keyboard.press('Escape');
      expect(await dialog(page).count()).toBe(0);
      expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('設定');
      expect(await page.locator('.vellora-toolbar').evaluate((el) => (el as HTMLElement).inert)).toBe(false);
      for (const layer of ['.vellora-canvas', '.vellora-toolbar']) {
        expect(await page.locator(layer).getAttribute('aria-hidden')).toBeNull();
      }
    } finally {
      await page.close();
    }
  });

  it('stores each choice at once, and in the browser explains why the data buttons are off', async () => {
    const page = await mainScreen();
    try {
      await page.click('.vellora-toolbar [aria-label="設定"]');
      await dialog(page).getByRole('button', { name: '外觀' }).click();
      expect(await page.getByRole('radiogroup', { name: '強調色' }).count()).toBe(0);
      await page.getByRole('radiogroup', { name: '主題' }).getByText('深色', { exact: true }).click();
      expect(await page.evaluate(() => localStorage.getItem('vellora.theme'))).toBe('dark');
      expect(await page.locator('html').getAttribute('data-theme')).toBe('dark');
      await page.locator('.vellora-settings select').selectOption('0.75');
      await expect.poll(() => page.evaluate(() => localStorage.getItem('vellora.fullCardZoom'))).toBe('0.75');
      await page.screenshot({ path: '.tmp/settings-appearance-dark.png' });

      await dialog(page).getByRole('button', { name: '資料與備份' }).click();
      expect(await page.getByText('資料夾位置與備份還原是桌面版功能,請用Tavik桌面 app 操作。').isVisible()).toBe(true);
      expect(await page.locator('.vellora-data-folder').innerText()).toBe('目前:(瀏覽器版無法顯示路徑)（預設）');
      const buttons = page.locator('.vellora-data-settings button');
      expect(await buttons.evaluateAll((els) => els.map((b) => (b as HTMLButtonElement).disabled))).toEqual([
        true,
        true,
        true,
        true,
      ]);
    } finally {
      await page.close();
    }
  });

  it('with a host: the accent choice appears, the restore confirmation takes clicks, Escape answers it, and a second closes the dialog', async () => {
    const grey = '#595959';
    const palette = { accent: grey, light1: grey, light2: grey, light3: grey, dark1: grey, dark2: grey, dark3: grey };
    const page = await mainScreen(TWO_CARDS, 1280, palette);
    try {
      await page.click('.vellora-toolbar [aria-label="設定"]');
      await dialog(page).getByRole('button', { name: '外觀' }).click();
      await page.getByRole('radiogroup', { name: '強調色' }).getByText('跟隨桌面').click();
      expect(await page.evaluate(() => localStorage.getItem('vellora.accent'))).toBe('system');
      expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--ko-accent'))).toBe(grey);

      await dialog(page).getByRole('button', { name: '資料與備份' }).click();
      await expect.poll(() => page.locator('.vellora-data-folder').innerText()).toBe(`目前:${FAKE_DATA}（預設）`);
      expect(await page.getByRole('button', { name: '改回預設' }).isDisabled()).toBe(true);
      const confirm = page.getByRole('alertdialog');
      await page.getByRole('button', { name: '匯入備份…' }).click();
      expect(await confirm.getByText('匯入備份會「覆蓋」目前所有卡片與白板,確定?').isVisible()).toBe(true);
      await confirm.getByRole('button', { name: '取消' }).click();
      expect(await confirm.count()).toBe(0);

      await page.getByRole('button', { name: '匯入備份…' }).click();
      await confirm.waitFor();
      await page.keyboard.press('Escape');
      expect(await confirm.count()).toBe(0);
      expect(await dialog(page).isVisible()).toBe(true);
      await page.keyboard.press('Escape');
      expect(await dialog(page).count()).toBe(0);
    } finally {
      await page.close();
    }
  });
});

describe('global hotkeys', () => {
  /** The page with the two cards, a stand-in card element under the pointer, and a probe of claimed keys. */
  async function boardWithHoveredCard(): Promise<Page> {
    const page = await mainScreen(TWO_CARDS);
    await page.evaluate(() => {
      const card = Object.assign(document.createElement('div'), { id: 'probe-card' });
      card.dataset.card = 'card01';
      card.style.cssText = 'position:fixed;left:500px;top:300px;width:200px;height:120px';
      const field = Object.assign(document.createElement('textarea'), { id: 'probe-field' });
      field.style.cssText = 'position:fixed;left:20px;top:600px';
      document.body.append(card, field);
      // Registered after the page's own listener, so it sees whether that one claimed the key.
      window.addEventListener('keydown', (e) => {
        (window as unknown as { lastClaimed: boolean }).lastClaimed = e.defaultPrevented;
      });
    });
    return page;
  }

  const claimed = (page: Page) => page.evaluate(() => (window as unknown as { lastClaimed: boolean }).lastClaimed);
  const collapsed = async (page: Page) => {
    const index = JSON.parse((await fakeFile(page, `${FAKE_DATA}/index.json`)) ?? '{}');
    return index.placements?.find((p: { cardId: string }) => p.cardId === 'card01')?.collapsed === true;
  };

  it('"?" types in a field and elsewhere opens and closes the shortcuts; Ctrl+= while typing zooms and types nothing', async () => {
    const page = await boardWithHoveredCard();
    try {
      await page.keyboard.press('?');
      expect(await page.getByRole('dialog', { name: '設定' }).getByRole('heading', { name: '快捷鍵' }).count()).toBe(1);
      await page.keyboard.press('?');
      expect(await page.getByRole('dialog').count()).toBe(0);

      const field = page.locator('#probe-field');
      await field.click();
      await page.keyboard.press('?');
      expect(await field.inputValue()).toBe('?');
      const before = await pct(page);
      await page.keyboard.press('Control+=');
      expect(await field.inputValue()).toBe('?');
      expect(await claimed(page)).toBe(true);
      await expect.poll(() => pct(page)).not.toBe(before);
      expect(await page.getByRole('dialog').count()).toBe(0);
    } finally {
      await page.close();
    }
  });

  it('Shift on the Digit1 key fits all cards whatever character the layout types', async () => {
    const page = await boardWithHoveredCard();
    try {
      const fitted = await pct(page);
      await page.click('.vellora-zoom-pct');
      await expect.poll(() => pct(page)).toBe('100%');
      await page.evaluate(() =>
        document.body.dispatchEvent(
          new KeyboardEvent('keydown', { key: '+', code: 'Digit1', shiftKey: true, bubbles: true, cancelable: true }),
        ),
      );
      await expect.poll(() => pct(page)).toBe(fitted);
    } finally {
      await page.close();
    }
  });

  it.each([
    { name: 'over a hovered card is claimed', hover: true, inField: false, prevented: false, claimed: true },
    { name: 'over nothing is left alone', hover: false, inField: false, prevented: false, claimed: false },
    { name: 'in a text area is left to it', hover: true, inField: true, prevented: false, claimed: false },
  ])('Ctrl+Enter $name', async (row) => {
    const page = await boardWithHoveredCard();
    try {
      if (row.inField) await page.locator('#probe-field').focus();
      await page.mouse.move(row.hover ? 600 : 1000, row.hover ? 360 : 200);
      await page.keyboard.press('Control+Enter');
      expect(await claimed(page)).toBe(row.claimed);
    } finally {
      await page.close();
    }
  });

  it('Ctrl+Shift+Enter collapses the hovered card, Ctrl+Z and Ctrl+Y undo and redo it, and nothing acts behind the dialog', async () => {
    const page = await boardWithHoveredCard();
    try {
      await page
        .locator('#probe-field')
        .evaluate((field) =>
          field.addEventListener('keydown', (e) => (e as KeyboardEvent).key === 'Enter' && e.preventDefault()),
        );
      await page.locator('#probe-field').focus();
      await page.mouse.move(600, 360);
      // A text area that took the key for itself keeps it.
      await page.keyboard.press('Control+Shift+Enter');
      await page.locator('#probe-field').evaluate((field) => field.blur());
      await page.keyboard.press('Control+Shift+Enter');
      await expect.poll(() => collapsed(page), { timeout: 10_000 }).toBe(true);
      await page.keyboard.press('Control+z');
      await expect.poll(() => collapsed(page), { timeout: 10_000 }).toBe(false);
      await page.keyboard.press('Control+y');
      await expect.poll(() => collapsed(page), { timeout: 10_000 }).toBe(true);

      await page.keyboard.press('?');
      await page.keyboard.press('Control+z');
      expect(await claimed(page)).toBe(false);
      await page.keyboard.press('Control+=');
      expect(await claimed(page)).toBe(true);
      await page.keyboard.press('Escape');
      // The card under the pointer counts as hovered again only once the browser has re-hit-tested
      // the spot the closed dialog covered.
      await expect
        .poll(() => page.locator('#probe-card').evaluate((card) => card.matches(':hover')), { timeout: 10_000 })
        .toBe(true);
      // Had the Ctrl+Z behind the dialog undone the collapse, this flip would collapse the card again.
      await page.keyboard.press('Control+Shift+Enter');
      await expect.poll(() => collapsed(page), { timeout: 10_000 }).toBe(false);
    } finally {
      await page.close();
    }
  });
});
