// Renders the drawings to WebP in Debian's Chromium: node scripts/illustrations/render.mjs
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { DRAWINGS } from './drawings.mjs';

const out = join(import.meta.dirname, '../../src/assets/illustrations');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
for (const [name, svg] of Object.entries(DRAWINGS)) {
  // Runs in the page, where Image and document exist.
  const b64 = await page.evaluate(async (source) => {
    /* eslint-disable no-undef */
    const img = new Image();
    img.src = `data:image/svg+xml;base64,${btoa(unescape(encodeURIComponent(source)))}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d').drawImage(img, 0, 0);
    return canvas.toDataURL('image/webp', 0.9).split(',')[1];
    /* eslint-enable no-undef */
  }, svg);
  writeFileSync(join(out, `${name}.webp`), Buffer.from(b64, 'base64'));
}
await browser.close();
