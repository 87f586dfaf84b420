import type { Page, Route } from 'playwright-core';
import { afterAll, afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MODEL_ID } from '../../src/search/messages';
import { tinyModelFiles } from '../../src/search/testing/tinyModel';
import { openPage, pageUrl, stopPreviewServer, type BrowserSession } from './harness';

afterAll(stopPreviewServer);

const HUB = 'https://huggingface.co/';
const files = tinyModelFiles();

interface Hub {
  requests: string[];
  /** Answers wait for this before going out, so a test can watch each loading state. */
  gate: Promise<void>;
  fail: boolean;
}

/** Serves the tiny model in place of the model hub; the page's request never leaves the machine. */
async function fakeHub(session: BrowserSession, hub: Hub): Promise<void> {
  await session.page.context().route(`${HUB}**`, async (route: Route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname);
    // The library asks for one byte of each file first, to learn its size.
    const probe = route.request().headers()['range'] === 'bytes=0-0';
    hub.requests.push(probe ? `probe ${path}` : path);
    await hub.gate;
    const body = files.get(path.replace(`/${MODEL_ID}/resolve/main/`, ''));
    if (hub.fail || !body) await route.fulfill({ status: 503, body: 'unavailable' });
    else if (probe) {
      const headers = { 'content-range': `bytes 0-0/${body.length}` };
      await route.fulfill({ status: 206, body: Buffer.from(body.subarray(0, 1)), headers });
    } else await route.fulfill({ status: 200, body: Buffer.from(body), contentType: 'application/octet-stream' });
  });
}

const search = (page: Page) => page.getByRole('textbox', { name: '搜尋卡片' });
const rows = (page: Page) => page.locator('.vellora-search-result');
const empty = (page: Page) => page.locator('.vellora-search-empty');
const badge = (page: Page) => page.locator('.vellora-searchbar .badge');
const camera = (page: Page) => page.evaluate(() => localStorage.getItem('vellora.camera'));

let session: BrowserSession;

beforeEach(async () => {
  session = await openPage();
  await session.page.goto(pageUrl());
  await expect.poll(() => search(session.page).count()).toBe(1);
});

afterEach(() => session.close());

describe('search bar', () => {
  it('lists full-text hits per keystroke, previews with the arrows, opens with Enter and clears with Escape', async () => {
    const { page } = session;
    await page.keyboard.press('Control+k');
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('搜尋卡片');
    await page.keyboard.type('搜');
    await expect
      .poll(() => rows(page).allTextContents())
      .toEqual(['搜尋與儲存 Ctrl+K = 搜尋卡片(全文或語意) Ctrl+Z = 復原任何白板操作 每次修改 = 自動存成本機的 …']);
    await page.keyboard.press('Backspace');
    await page.keyboard.type('zzz');
    await expect.poll(() => empty(page).textContent()).toBe('沒有結果');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('手 搜');
    await expect.poll(() => rows(page).count()).toBe(2);
    const before = await camera(page);
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => page.locator('.vellora-search-result.is-active').count()).toBe(1);
    expect(await rows(page).nth(1).getAttribute('class')).toContain('is-active');
    await expect.poll(() => camera(page)).not.toBe(before);
    const previewed = await camera(page);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await expect.poll(() => camera(page)).not.toBe(previewed);
    // The opened card's editor takes the keys; back in the search field, Escape clears it.
    await expect.poll(() => page.locator('[data-editing="true"]').count()).toBe(1);
    await search(page).focus();
    await page.keyboard.press('Escape');
    expect(await search(page).inputValue()).toBe('');
    expect(await page.locator('.vellora-search-results').count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.tagName)).toBe('BODY');
  });

  it('shows each loading state of a slow hub in order, then hits with scores from the real pipeline', async () => {
    const { page } = session;
    let open!: () => void;
    const hub: Hub = { requests: [], gate: new Promise((resolve) => (open = resolve)), fail: false };
    await fakeHub(session, hub);
    await search(page).fill('card');
    await page.getByRole('button', { name: '語意' }).click();
    await expect.poll(() => badge(page).textContent()).toBe('載入模型中…');
    expect(await empty(page).textContent()).toBe('載入語意模型中…');
    expect(await search(page).getAttribute('placeholder')).toBe('輸入一個概念,找意思相近的卡');
    open();
    await expect.poll(() => badge(page).textContent(), { timeout: 30_000 }).toBe('語意就緒');
    await expect.poll(() => rows(page).count(), { timeout: 15_000 }).toBe(4);
    const scores = await page.locator('.vellora-search-result .score').allTextContents();
    expect(scores.every((score) => Number(score) > 0 && Number(score) <= 100)).toBe(true);
    expect(hub.requests.filter((path) => !path.startsWith('probe ')).sort()).toEqual(
      ['config.json', 'onnx/model_quantized.onnx', 'tokenizer.json', 'tokenizer_config.json'].map(
        (file) => `/${MODEL_ID}/resolve/main/${file}`,
      ),
    );
  });

  it('says why when the hub fails, and switching to 全文 and back to 語意 retries', async () => {
    const { page } = session;
    const hub: Hub = { requests: [], gate: Promise.resolve(), fail: true };
    await fakeHub(session, hub);
    await search(page).fill('card');
    await page.getByRole('button', { name: '語意' }).click();
    await expect.poll(() => badge(page).textContent(), { timeout: 30_000 }).toBe('模型載入失敗');
    expect(await empty(page).textContent()).toMatch(/^語意模型載入失敗:.+\(切到「全文」再切回「語意」可重試\)$/);
    hub.fail = false;
    await page.getByRole('button', { name: '全文' }).click();
    await page.getByRole('button', { name: '語意' }).click();
    await expect.poll(() => badge(page).textContent(), { timeout: 30_000 }).toBe('語意就緒');
    await expect.poll(() => rows(page).count(), { timeout: 15_000 }).toBe(4);
  });
});
