import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isDesktopHost, openUrl } from '../../platform';
import { isSafeUrl, openExternal } from './links';

vi.mock('../../platform', () => ({ isDesktopHost: vi.fn(), openUrl: vi.fn() }));

describe('isSafeUrl', () => {
  it.each([
    ['https://a.b', true],
    ['http://a.b', true],
    ['mailto:a@b.c', true],
    ['  HTTPS://A.B', true],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['example.com', false],
    ['', false],
  ])('%j', (url, safe) => {
    expect(isSafeUrl(url)).toBe(safe);
  });
});

describe('openExternal', () => {
  const open = vi.fn();
  beforeEach(() => {
    vi.stubGlobal('window', { open });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    vi.mocked(openUrl).mockReset();
    open.mockReset();
  });

  it('asks the host on the desktop and never opens a window there, even when the host refuses', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    vi.mocked(openUrl).mockRejectedValueOnce(new Error('不允許打開這個位址'));
    await expect(openExternal(' https://a.b')).resolves.toBeUndefined();
    expect(vi.mocked(openUrl).mock.calls).toEqual([['https://a.b']]);
    expect(open).not.toHaveBeenCalled();
  });

  it('opens a new window without opener in a plain browser, and nothing for an unsafe link', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    open.mockImplementationOnce(() => {
      throw new Error('blocked');
    });
    await expect(openExternal('mailto:a@b.c')).resolves.toBeUndefined();
    await openExternal('javascript:alert(1)');
    expect(open.mock.calls).toEqual([['mailto:a@b.c', '_blank', 'noopener,noreferrer']]);
    expect(openUrl).not.toHaveBeenCalled();
  });
});
