// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installRecordingPath, recordingContext } from '../../canvas';
import { LIFTED_SHADOW_TOKEN, liftedShadowStyle, parseShadow, shadowReach } from './drawnShadow';

describe('parseShadow', () => {
  it.each<[string, ReturnType<typeof parseShadow>]>([
    [
      '0 4px 12px rgba(0, 0, 0, 0.1), 0 16px 40px rgba(0, 0, 0, 0.12)',
      [
        { x: 0, y: 4, blur: 12, color: 'rgba(0, 0, 0, 0.1)' },
        { x: 0, y: 16, blur: 40, color: 'rgba(0, 0, 0, 0.12)' },
      ],
    ],
    // As a browser may hand a custom property back.
    [
      ' 0 4px 12px #0000001a, -2px 16px 40px #0000001f',
      [
        { x: 0, y: 4, blur: 12, color: '#0000001a' },
        { x: -2, y: 16, blur: 40, color: '#0000001f' },
      ],
    ],
    ['rgba(0, 0, 0, 0.5) 1px 2px', [{ x: 1, y: 2, blur: 0, color: 'rgba(0, 0, 0, 0.5)' }]],
    ['inset 0 1px 2px #000', null],
    ['0 1px 2px 3px #000', null],
    ['0 1em 2px #000', null],
    ['none', null],
    ['', null],
  ])('%j', (value, layers) => {
    expect(parseShadow(value)).toEqual(layers);
  });
});

describe('liftedShadowStyle', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.documentElement.style.removeProperty(LIFTED_SHADOW_TOKEN);
  });

  const drawing = () => {
    installRecordingPath();
    const contexts: ReturnType<typeof recordingContext>[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => {
      const ctx = recordingContext();
      contexts.push(ctx);
      return ctx as unknown as RenderingContext;
    });
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockImplementation(
      () => `data:image/png;base64,${contexts.length}`,
    );
    return contexts;
  };

  it('draws the token once per theme and lays it around any card the slices fit', () => {
    const contexts = drawing();
    document.documentElement.style.setProperty(
      LIFTED_SHADOW_TOKEN,
      '0 4px 12px rgba(0, 0, 0, 0.1), 0 16px 40px rgba(0, 0, 0, 0.12)',
    );
    const light = liftedShadowStyle('test-light', 480, 600);
    expect(liftedShadowStyle('test-light', 300, 2000)).toBe(light);
    expect(contexts).toHaveLength(1);
    // Reach 60 px (three standard deviations of the larger blur), shifted by its 16-px offset.
    expect(shadowReach(parseShadow(document.documentElement.style.getPropertyValue(LIFTED_SHADOW_TOKEN))!)).toEqual({
      outside: { top: 44, right: 60, bottom: 76, left: 60 },
      inside: { top: 76, right: 60, bottom: 44, left: 60 },
    });
    expect(light).toMatchObject({
      borderImageSource: 'url(data:image/png;base64,1)',
      borderImageSlice: '120 120 120 120',
      borderImageWidth: '120px 120px 120px 120px',
      borderImageOutset: '44px 60px 76px 60px',
    });
    // Each layer's shadow around the box, the lower layer first, then the box cleared.
    const ctx = contexts[0]!;
    expect(ctx.named('fillRect').map((c) => c.args)).toEqual([
      [60, 44, 121, 121],
      [60, 44, 121, 121],
    ]);
    expect(ctx.named('clearRect').map((c) => c.args)).toEqual([[60, 44, 121, 121]]);

    document.documentElement.style.setProperty(
      LIFTED_SHADOW_TOKEN,
      '0 4px 12px rgba(0, 0, 0, 0.5), 0 16px 40px rgba(0, 0, 0, 0.45)',
    );
    expect(liftedShadowStyle('test-dark', 480, 600)).not.toEqual(light);
    expect(liftedShadowStyle('test-light', 480, 600)).toBe(light);
    expect(contexts).toHaveLength(2);
  });

  it('draws a short card’s image for its height once, and leaves a narrow card to the style sheet', () => {
    const contexts = drawing();
    document.documentElement.style.setProperty(LIFTED_SHADOW_TOKEN, '0 16px 40px rgba(0, 0, 0, 0.12)');
    const collapsed = liftedShadowStyle('test-short', 480, 42);
    expect(liftedShadowStyle('test-short', 320, 42)).toBe(collapsed);
    expect(contexts).toHaveLength(2);
    // 44 above, 42 of card and 76 below: two halves of 81 rows, no middle.
    expect(collapsed).toMatchObject({
      borderImageSlice: '81 120 81 120',
      borderImageWidth: '81px 120px 81px 120px',
      borderImageOutset: '44px 60px 76px 60px',
    });
    expect(liftedShadowStyle('test-short', 100, 600)).toBeNull();
  });

  it('leaves a token it cannot draw to the style sheet', () => {
    const contexts = drawing();
    document.documentElement.style.setProperty(LIFTED_SHADOW_TOKEN, 'inset 0 0 4px #000');
    expect(liftedShadowStyle('test-inset', 480, 600)).toBeNull();
    expect(contexts).toHaveLength(0);
  });
});
