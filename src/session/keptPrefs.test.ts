// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KEPT_PREF_KEYS, readKeptPrefs, writeKeptPrefLater } from './keptPrefs';

describe('readKeptPrefs', () => {
  const read = (stored: Record<string, string>) => readKeptPrefs((key) => stored[key] ?? null);

  it.each([
    ['0.05', 0.2],
    ['3', 1],
    ['abc', 0.5],
    ['', 0.5],
    ['0.35', 0.35],
  ])('fullCardZoom %j gives %s', (text, expected) => {
    expect(read({ [KEPT_PREF_KEYS.fullCardZoom]: text }).fullCardZoom).toBe(expected);
  });

  it.each([
    ['zoom', 'zoom'],
    ['pan', 'pan'],
    ['Zoom', 'auto'],
    [' pan', 'auto'],
    ['auto', 'auto'],
  ])('wheelMode %j gives %s', (text, expected) => {
    expect(read({ [KEPT_PREF_KEYS.wheelMode]: text }).wheelMode).toBe(expected);
  });

  it.each([
    ['500', 500],
    ['', 360],
    ['  ', 360],
    ['Infinity', 360],
    ['NaN', 360],
    ['wide', 360],
  ])('a width of %j gives %s', (text, expected) => {
    const prefs = read({ [KEPT_PREF_KEYS.leftSidebarWidth]: text, [KEPT_PREF_KEYS.aiPanelWidth]: text });
    expect([prefs.leftSidebarWidth, prefs.aiPanelWidth]).toEqual([expected, expected]);
  });

  it('falls back to every default when nothing is stored', () => {
    expect(read({})).toEqual({
      leftSidebarWidth: 360,
      aiPanelWidth: 360,
      sourcePaneH: 360,
      wheelMode: 'auto',
      fullCardZoom: 0.5,
    });
  });
});

describe('writeKeptPrefLater', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('writes a key once, 200 ms after its last change, with the last value', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    writeKeptPrefLater('leftSidebarWidth', 300);
    vi.advanceTimersByTime(150);
    writeKeptPrefLater('leftSidebarWidth', 320);
    writeKeptPrefLater('wheelMode', 'pan');
    vi.advanceTimersByTime(199);
    expect(setItem).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(setItem.mock.calls).toEqual([
      [KEPT_PREF_KEYS.leftSidebarWidth, '320'],
      [KEPT_PREF_KEYS.wheelMode, 'pan'],
    ]);
  });

  it('ignores a failing write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    writeKeptPrefLater('fullCardZoom', 0.6);
    expect(() => vi.advanceTimersByTime(200)).not.toThrow();
  });
});
