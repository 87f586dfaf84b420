import { describe, expect, it } from 'vitest';
import { previewMd } from './previewMd';

describe('previewMd', () => {
  it.each([
    ['# Title\n- item\n> quote\n12. twelve\n* star', 'Title item quote twelve star'],
    ['## ## twice', '## twice'],
    ['#tag stays\n-no space\n####### seven', '#tag stays -no space ####### seven'],
    ['# 標題\u3000\n\n  **內文**', '標題 內文'],
    ['  \n\t', ''],
    ['x'.repeat(60), 'x'.repeat(60)],
    ['x'.repeat(61), `${'x'.repeat(60)}…`],
    [`${'x'.repeat(59)}😀`, `${'x'.repeat(59)}…`],
  ])('%j previews as %j', (md, preview) => expect(previewMd(md)).toBe(preview));
});
