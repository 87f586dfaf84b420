import { afterAll, describe, expect, it } from 'vitest';
import { openPage, stopPreviewServer } from './harness';

afterAll(stopPreviewServer);

describe('the page in a plain browser', () => {
  it('starts without a host and says it runs in browser mode', async () => {
    const session = await openPage();
    const logs: string[] = [];
    session.page.on('console', (m) => logs.push(m.text()));
    try {
      await session.page.goto('http://127.0.0.1:4173/');
      await expect.poll(() => session.page.locator('html').getAttribute('data-host')).toBe('browser');
      expect(await session.page.locator('#root').innerText()).toContain('Tavik');
      expect(logs.some((line) => line.includes('瀏覽器'))).toBe(true);
    } finally {
      await session.close();
    }
  });
});
