import { describe, expect, it } from 'vitest';
import { useThemeStore } from '../../session';
import { DARK, LIGHT, cardBgFill, forcedPalette, readCardColour, sourcePaneFill } from './palette';

describe('card colours', () => {
  it.each([
    ['#8b5a71', [139, 90, 113]],
    ['  8B5A71 ', [139, 90, 113]],
    ['#8b5a7', null],
    ['red', null],
    ['#8b5a71ff', null],
    [42, null],
    [null, null],
  ])('reads %j as %j', (colour, rgb) => {
    expect(readCardColour(colour)).toEqual(rgb);
  });

  it('mixes a readable colour onto the theme surface and falls back to the card fill otherwise', () => {
    useThemeStore.setState({ resolved: 'light', forced: false });
    expect(cardBgFill('#8b5a71')).toBe('rgb(229, 219, 224)');
    expect(cardBgFill('not a colour')).toBe(LIGHT.cardFill);
    expect(sourcePaneFill('not a colour')).toBeNull();
    useThemeStore.setState({ resolved: 'dark' });
    expect(cardBgFill(undefined)).toBe(DARK.cardFill);
    useThemeStore.setState({ resolved: 'light', forced: true, forcedKey: 'k' });
    expect(sourcePaneFill('#8b5a71')).toBeNull();
    useThemeStore.setState({ forced: false, forcedKey: '' });
  });

  it('builds the forced palette from the four system colours', () => {
    const p = forcedPalette('rgb(0, 0, 0)', 'rgb(255, 255, 255)', 'rgb(128, 128, 128)', 'rgb(26, 235, 255)');
    expect([p.cardFill, p.cardStroke, p.divider, p.accent, p.dotRgb]).toEqual([
      'rgb(0, 0, 0)',
      'rgb(255, 255, 255)',
      'rgb(128, 128, 128)',
      'rgb(26, 235, 255)',
      '128, 128, 128',
    ]);
  });
});
