// The look of the token surfaces in light, dark and forced colours, kept as screenshots for review
// under .tmp/screenshots (never in the repository).
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, pageUrl, stopPreviewServer, type BrowserSession } from './harness';

const SHOTS = resolve(import.meta.dirname, '../../.tmp/screenshots');

// A sample of what the screens are made of: surfaces, text levels, fills, states, a menu, a confirmation, toasts.
const SPECIMEN = `
<div id="specimen" style="position:fixed;inset:0;z-index:20000;overflow:auto;padding:24px;display:grid;
  grid-template-columns:repeat(3, 360px);gap:20px;align-content:start;background:var(--ko-bg);font-family:var(--ko-font)">
  <section style="background:var(--ko-surface);border:1px solid var(--ko-border);border-radius:14px;padding:18px 22px;box-shadow:var(--ko-shadow-board-card)">
    <div style="font-size:var(--fs-title);font-weight:700;color:var(--ko-text)">卡片標題 Title</div>
    <p style="color:var(--ko-text-body);font-size:17px;line-height:1.8;margin:8px 0">正文文字:一張卡寫一個想法。Body text.</p>
    <p style="color:var(--ko-text-2);font-size:var(--fs-small);margin:0">次要說明 secondary</p>
    <p style="color:var(--ko-text-3);font-size:var(--fs-caption);margin:4px 0 0">不必讀的提示 placeholder</p>
    <div style="margin-top:10px;background:var(--ko-surface-2);border-top:1px solid var(--ko-sep);padding:8px;color:var(--ko-text-body)">原文 source pane</div>
  </section>
  <section style="background:var(--ko-surface);border:1px solid var(--ko-border);border-radius:14px;padding:18px 22px;display:flex;flex-direction:column;gap:10px">
    <div style="display:flex;gap:8px">
      <button class="vellora-specimen-btn is-primary" style="height:32px;padding:0 14px;border:0;border-radius:8px;background:var(--ko-accent);color:var(--ko-accent-on)">主要按鈕</button>
      <button style="height:32px;padding:0 14px;border:0;border-radius:8px;background:var(--ko-fill);color:var(--ko-text)">次要</button>
      <button style="height:32px;padding:0 14px;border:0;border-radius:8px;background:var(--ko-danger-fill);color:var(--ko-text-on-color)">刪除</button>
    </div>
    <div style="padding:6px 10px;border-radius:7px;background:var(--ko-accent-bg);color:var(--ko-accent-deep)">選中的列 chosen row</div>
    <a style="color:var(--vl-accent-text)">[[卡片引用]] brand link</a>
    <div style="color:var(--ko-danger)">錯誤文字 danger</div>
    <div style="color:var(--ko-success)">已儲存 success</div>
    <div style="padding:6px 10px;background:var(--ko-warning-bg);color:var(--ko-warning)">警告 warning</div>
    <div style="color:var(--ko-text-body)">找到 <mark style="background:var(--ko-highlight);color:inherit">關鍵字</mark> 與
      <mark style="background:var(--ko-highlight-active);outline:2px solid var(--ko-highlight-ring);color:inherit">目前</mark></div>
    <input placeholder="輸入框 input" style="height:30px;border:1px solid var(--ko-border-strong);border-radius:8px;background:var(--ko-surface-2);color:var(--ko-text);padding:0 10px">
  </section>
  <section style="position:relative;height:260px">
    <div class="vellora-canvas-menu" role="menu" style="position:absolute;top:0;left:0">
      <div class="vellora-canvas-menu-item" role="menuitem"><span class="label">新卡片</span></div>
      <div class="vellora-canvas-menu-item" role="menuitem" style="background:var(--ko-accent);color:var(--ko-accent-on)"><span class="label">時光機</span><span class="hint">Ctrl+Shift+L</span></div>
      <div class="vellora-canvas-menu-divider"></div>
      <div class="vellora-canvas-menu-item is-danger" role="menuitem"><span class="label">刪除卡片</span></div>
    </div>
    <div style="position:absolute;top:150px;left:0;padding:10px 14px;border-radius:12px;background:var(--ko-material);box-shadow:var(--ko-shadow-float);backdrop-filter:var(--ko-blur);color:var(--ko-text)">浮動材質 material</div>
  </section>
  <section style="grid-column:span 2;position:relative;height:220px;background:var(--ko-bg)">
    <div class="vellora-confirm-overlay" style="position:absolute">
      <div class="vellora-confirm-box" role="alertdialog">
        <div class="vellora-confirm-title">刪除這張卡片?</div>
        <div class="vellora-confirm-message">卡片會移到回收區。
這個動作可以復原。</div>
        <div class="vellora-confirm-actions"><button>取消</button><button class="is-danger">刪除</button></div>
      </div>
    </div>
  </section>
  <section style="display:flex;flex-direction:column;gap:8px;align-items:center">
    <div class="vellora-toast is-info" role="status">已複製筆記</div>
    <div class="vellora-toast is-success" role="status">備份完成</div>
    <div class="vellora-toast is-error has-action" role="status"><span class="vellora-toast-msg">匯出沒有完成,卡片都沒有變動。</span><button class="vellora-toast-action">重試</button></div>
  </section>
</div>`;

let session: BrowserSession;

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
  session = await openPage();
});
afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

const rootTheme = () => session.page.locator('html').getAttribute('data-theme');
const computed = (selector: string, property: string) =>
  session.page
    .locator(selector)
    .first()
    .evaluate((el, p) => getComputedStyle(el).getPropertyValue(p), property);

async function shoot(name: string) {
  await session.page
    .locator('#specimen')
    .screenshot({ path: join(SHOTS, `theme-${name}.png`), animations: 'disabled' });
}

describe('token surfaces in a real browser', () => {
  it('paint in light, follow the system into dark, and keep every layer outlined under forced colours', async () => {
    const { page } = session;
    await page.emulateMedia({ colorScheme: 'light' });
    await page.goto(pageUrl());
    expect(await rootTheme()).toBe('light');
    await page.evaluate((html) => document.body.insertAdjacentHTML('beforeend', html), SPECIMEN);

    expect(await computed('body', 'background-color')).toBe('rgb(245, 245, 247)');
    expect(await computed('.vellora-confirm-box', 'background-color')).toBe('rgb(255, 255, 255)');
    expect(await computed('.vellora-confirm-actions .is-danger', 'background-color')).toBe('rgb(215, 0, 21)');
    await shoot('light');

    // The preference is "system": the page follows the scheme at once, through token values only.
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(rootTheme).toBe('dark');
    expect(await computed('body', 'background-color')).toBe('rgb(22, 22, 24)');
    expect(await computed('.vellora-confirm-box', 'background-color')).toBe('rgb(35, 35, 38)');
    expect(await computed('.vellora-confirm-title', 'color')).toBe('rgb(242, 242, 245)');
    expect(await computed('html', 'color-scheme')).toBe('dark');
    await shoot('dark');

    await page.emulateMedia({ colorScheme: 'light', forcedColors: 'active' });
    await expect.poll(rootTheme).toBe('light');
    for (const layer of ['.vellora-confirm-box', '.vellora-canvas-menu', '.vellora-toast']) {
      expect(await computed(layer, 'border-top-style'), layer).toBe('solid');
      expect(await computed(layer, 'border-top-width'), layer).toBe('1px');
    }
    expect(await computed('.vellora-confirm-actions button', 'border-top-width')).toBe('1px');
    await shoot('forced');

    // Reduced motion: dialogs and toasts appear at once.
    expect(await computed('.vellora-confirm-box', 'animation-duration')).toBe('0.26s');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    for (const layer of ['.vellora-confirm-box', '.vellora-toast']) {
      expect(await computed(layer, 'animation-duration'), layer).toBe('0.001s');
    }
  });
});
