// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';

const KEY = 'vellora.registeredTags';

async function freshRegistry() {
  vi.resetModules();
  return import('./tagStore');
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('registered tags in local storage', () => {
  it.each([
    ['missing', null, []],
    ['not JSON', '{oops', []],
    ['not an array', '{"a":1}', []],
    ['an array with non-texts dropped', '["a", 1, null, "b"]', ['a', 'b']],
  ])('load: %s', async (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    const { useTagStore } = await freshRegistry();
    expect([...useTagStore.getState().registeredTags]).toEqual(expected);
  });

  it('writes every change back as a JSON array in set order', async () => {
    const { registerTag, renameTag } = await freshRegistry();
    registerTag('x');
    registerTag('y');
    renameTag('x', 'z');
    expect(localStorage.getItem(KEY)).toBe('["y","z"]');
  });

  it('keeps the change in memory when storage refuses the write', async () => {
    const { registerTag, useTagStore } = await freshRegistry();
    vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    registerTag('t');
    expect(useTagStore.getState().registeredTags.has('t')).toBe(true);
    expect(logged).toHaveBeenCalledWith('[tagStore] persist 失敗', expect.any(Error));
  });
});
