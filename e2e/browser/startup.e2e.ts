import { afterAll, describe, expect, it } from 'vitest';
import { openPage, pageUrl, stopPreviewServer } from './harness';

afterAll(stopPreviewServer);

describe('the page in a plain browser', () => {
  it('starts without a host, says it runs in browser mode and finishes its start-up', async () => {
    const session = await openPage();
    const logs: string[] = [];
    session.page.on('console', (m) => logs.push(m.text()));
    try {
      await session.page.goto(pageUrl());
      expect(await session.page.locator('html').getAttribute('data-host')).toBe('browser');
      await expect.poll(() => logs.some((line) => line.startsWith('[startup] cards=4 '))).toBe(true);
      expect(logs).toContain('[startup] 瀏覽器版啟動:資料只存在記憶體中');
      await expect.poll(() => session.page.locator('#vellora-canvas-root').count()).toBe(1);
      expect(await session.page.locator('text=啟動失敗').count()).toBe(0);
    } finally {
      await session.close();
    }
  });
});
