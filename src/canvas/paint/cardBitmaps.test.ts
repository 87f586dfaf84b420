// @vitest-environment happy-dom
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { makeCard } from '../../store/testFixtures';
import { beginBitmapPaint, createBitmapState, keptCardBitmap, makeCardBitmap } from './cardBitmaps';
import { recordingContext } from './recordingContext';

beforeAll(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
    () => recordingContext() as unknown as RenderingContext,
  );
});

describe('kept card bitmaps', () => {
  it('stand in within the reach of their zoom, and the latest stay when every sheet is full', () => {
    const state = createBitmapState();
    beginBitmapPaint(state, ['light'], 1);
    const first = makeCard('first');
    makeCardBitmap(state, first, 'k', 0.1, 40, 30, 1, () => {});
    expect(keptCardBitmap(state, first, 'k', 0.1)?.zoom).toBe(0.1);
    expect(keptCardBitmap(state, first, 'other', 0.1)).toBeNull();
    expect(keptCardBitmap(state, first, 'k', 0.14)).toBeNull();
    expect(keptCardBitmap(state, first, 'k', 0.14, 1.96)?.zoom).toBe(0.1);
    expect(keptCardBitmap(state, first, 'k', 0.07, 1.96)?.zoom).toBe(0.1);
    expect(keptCardBitmap(state, first, 'k', 0.2, 1.96)).toBeNull();
    // No budget left in this paint.
    const late = makeCard('late');
    makeCardBitmap(state, late, 'k', 0.1, 40, 30, 1, () => {});
    expect(keptCardBitmap(state, late, 'k', 0.1)).toBeNull();

    // Nine cells of 256 px fit a sheet of 1024: 200 of them fill all sixteen sheets (144) and seven again.
    const cards = Array.from({ length: 200 }, (_, i) => makeCard(`c${i}`));
    beginBitmapPaint(state, ['light'], cards.length);
    for (const card of cards) makeCardBitmap(state, card, 'k', 0.5, 256, 256, 1, () => {});
    const kept = cards.map((card) => keptCardBitmap(state, card, 'k', 0.5) !== null);
    // Only the bitmaps first put on those seven sheets are gone.
    expect(keptCardBitmap(state, first, 'k', 0.1)).toBeNull();
    expect(kept.indexOf(true)).toBe(7 * 9);
    expect(kept.slice(7 * 9).every(Boolean)).toBe(true);
  });
});
