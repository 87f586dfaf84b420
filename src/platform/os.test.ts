import { describe, expect, it } from 'vitest';
import { detectMac } from './os';

describe('detectMac', () => {
  it.each([
    ['MacIntel', 'anything', true],
    ['macOS', '', true],
    ['Linux x86_64', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', false], // the platform text decides
    ['', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', true],
    [undefined, 'Mozilla/5.0 (X11; Linux x86_64)', false],
    ['Win32', undefined, false],
    [undefined, undefined, false],
  ])('platform %j, user agent %j: %s', (platform, userAgent, mac) => {
    expect(detectMac(platform, userAgent)).toBe(mac);
  });
});
