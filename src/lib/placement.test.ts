import { describe, expect, it } from 'vitest';
import { placeInWindow, pointAnchor, type Anchor } from './placement';

const VIEW = { width: 1280, height: 800 };
const button: Anchor = { left: 600, top: 500, right: 640, bottom: 530 };

describe('placeInWindow', () => {
  it.each([
    ['below a point with room', pointAnchor(100, 100), 240, 300, {}, [100, 100, null, 'top left']],
    ['flipped above a point near the bottom', pointAnchor(100, 700), 240, 300, {}, [100, 400, null, 'bottom left']],
    [
      'flipped left of a point near the right edge',
      pointAnchor(1200, 100),
      240,
      300,
      {},
      [960, 100, null, 'top right'],
    ],
    [
      'pushed up when it fits neither below nor above',
      pointAnchor(100, 300),
      240,
      500,
      {},
      [100, 292, null, 'top left'],
    ],
    ['capped to the window and scrolling when taller', pointAnchor(100, 300), 240, 900, {}, [100, 8, 784, 'top left']],
    [
      'centred above a button near the bottom',
      button,
      250,
      390,
      { gap: 6, align: 'center' },
      [495, 104, null, 'bottom left'],
    ],
    [
      'pushed inside on the left',
      { ...button, left: 0, right: 40 },
      250,
      100,
      { align: 'center' },
      [8, 530, null, 'top left'],
    ],
    ['its right edge on the anchor’s', button, 200, 100, { gap: 6, align: 'end' }, [440, 536, null, 'top right']],
  ] as const)('%s', (_name, anchor, w, h, options, [left, top, maxHeight, origin]) => {
    expect(placeInWindow(anchor, w, h, VIEW, options)).toEqual({ left, top, maxHeight, origin });
  });
});
