import { afterEach, expect, it, vi } from 'vitest';
import { useCardStore, useLinkStore, useSectionStore } from '../store';
import { copyCombinedCards } from './copyCombinedCards';

afterEach(() => vi.unstubAllGlobals());

it('copies the plain text without source blocks, and reports a refusing clipboard', async () => {
  const md = '# 甲\n\n本文\n\n<details>\n<summary>來源</summary>\n原文\n</details>';
  useCardStore
    .getState()
    .hydrate(
      [{ id: 'a', md, metadata: {}, createdAt: 1, updatedAt: 1 }],
      [{ cardId: 'a', x: 0, y: 0, width: 200, height: 100 }],
    );
  useLinkStore.getState().hydrate([]);
  useSectionStore.getState().hydrate([]);
  const writeText = vi.fn(async (_text: string) => {});
  vi.stubGlobal('navigator', { clipboard: { writeText } });
  expect(await copyCombinedCards(['a'])).toEqual({ ok: true, count: 1 });
  expect(writeText).toHaveBeenCalledWith('1. 甲\n\n本文');

  writeText.mockRejectedValueOnce(new Error('Document is not focused.'));
  expect(await copyCombinedCards(['a'])).toEqual({ ok: false, count: 0, reason: 'Document is not focused.' });
  expect(await copyCombinedCards([])).toEqual({ ok: false, count: 0, reason: '沒有選取卡片' });
});
