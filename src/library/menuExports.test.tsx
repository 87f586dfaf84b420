// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDialogStore } from '../lib';
import { useCardStore } from '../store';
import { useSelectionStore, useCardMenuStore } from '../session';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { CardContextMenu } from './CardContextMenu';

type Outcome = { ok: true; count?: number } | { ok: false; reason: string } | Error;
const { exports, answer } = vi.hoisted(() => {
  const exports = { outcome: { ok: true } as unknown, calls: [] as unknown[][] };
  const answer = (...args: unknown[]) => {
    exports.calls.push(args);
    return exports.outcome instanceof Error ? Promise.reject(exports.outcome) : Promise.resolve(exports.outcome);
  };
  return { exports, answer };
});
vi.mock('../persistence/cardExports', () => ({
  exportSingleCardAsMarkdown: answer,
  exportCardsAsPng: answer,
  exportCardsAsPdf: answer,
  exportSelectedCardsAsSeparateFiles: answer,
}));
vi.mock('../persistence/combinedExport', () => ({ exportCombinedCards: answer }));

const NEXT = '再試一次;還是不行,換一個存檔的位置試試。';

async function choose(item: string, outcome: Outcome): Promise<string[]> {
  exports.outcome = outcome;
  useDialogStore.setState({ toasts: [] });
  cleanup();
  render(<CardContextMenu />);
  act(() => useCardMenuStore.getState().open('a', 10, 10));
  await act(async () => {
    fireEvent.click(screen.getByRole('menuitem', { name: item }));
    await Promise.resolve();
  });
  // The merged export first asks for the format.
  const confirm = useDialogStore.getState().confirms[0];
  if (confirm) await act(async () => void useDialogStore.getState()._resolveConfirm(confirm.id, false));
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
  expect(useCardMenuStore.getState().cardId).toBeNull();
  return useDialogStore.getState().toasts.map((t) => `${t.kind}: ${t.message}`);
}

beforeEach(() => {
  resetStores();
  exports.calls = [];
  useCardStore.getState().hydrate(
    ['a', 'b', 'c'].map((id) => makeCard(id, `# ${id}`)),
    ['a', 'b', 'c'].map((id) => makePlacement(id)),
  );
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  useCardMenuStore.getState().close();
  vi.restoreAllMocks();
});

describe('menu exports', () => {
  it.each([
    ['匯出為 .md', '已匯出 .md'],
    ['匯出為 PNG', '已匯出 PNG'],
    ['匯出為 PDF', '已匯出 PDF'],
  ])('the card menu reports "%s" as "%s"', async (item, message) => {
    expect(await choose(item, { ok: true })).toEqual([`success: ${message}`]);
  });

  it.each([
    ['PDF(3 頁)', '已匯出 3 頁 PDF'],
    ['每卡一個 .md(資料夾)', '已匯出 3 個 .md'],
    ['每卡一張 PNG', '已匯出 3 張 PNG'],
    ['合併成一個檔(.md / .txt)', '已匯出合併檔(3 卡)'],
  ])('the selection menu reports "%s" as "%s" for all selected cards', async (item, message) => {
    useSelectionStore.getState().set(['a', 'b', 'c']);
    expect(await choose(item, { ok: true, count: 3 })).toEqual([`success: ${message}`]);
    expect(exports.calls[0]?.[0]).toEqual(['a', 'b', 'c']);
  });

  it('the merged export exports plain text when the format question is dismissed', async () => {
    useSelectionStore.getState().set(['a', 'b']);
    await choose('合併成一個檔(.md / .txt)', { ok: true, count: 2 });
    expect(exports.calls[0]?.[1]).toBe('txt');
  });

  it.each<[string, Outcome, string[]]>([
    [
      'a failure with its reason',
      { ok: false, reason: '磁碟已滿' },
      ['error: 匯出沒有完成(磁碟已滿),卡片都沒有變動。再試一次。'],
    ],
    ['a cancelled save, silently', { ok: false, reason: '已取消' }, []],
    ['an exception, with the next step', new Error('boom'), [`error: 匯出沒有完成,卡片都沒有變動。${NEXT}`]],
  ])('reports %s', async (_, outcome, toasts) => {
    expect(await choose('匯出為 PNG', outcome)).toEqual(toasts);
    useSelectionStore.getState().set(['a', 'b']);
    expect(await choose('每卡一張 PNG', outcome)).toEqual(toasts);
  });
});
