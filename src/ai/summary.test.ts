// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { visibleCenterWorld } from '../canvas';
import { useHistoryStore } from '../history';
import { useDialogStore } from '../lib';
import { useCardStore, useLinkStore } from '../store';
import { useEditingStore } from '../session';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { buildSummaryPrompt, summarizeSelection, summaryPlacement } from './summary';

const ask = vi.hoisted(() => vi.fn<(prompt: string) => Promise<string>>());
vi.mock('./askAi', () => ({ askAi: ask }));

const toasts = () => useDialogStore.getState().toasts.map((t) => [t.kind, t.message]);

describe('the summary prompt', () => {
  it('shares 12,000 units between two cards and marks each cut', () => {
    const { prompt, truncated } = buildSummaryPrompt([{ md: 'a'.repeat(7000) }, { md: 'b'.repeat(7000) }]);
    expect(truncated).toBe(2);
    expect(prompt).toBe(
      [
        '請用繁體中文摘要以下 2 張卡片的共同主題與重點(條列):\n',
        `--- 卡片 1 ---\n${'a'.repeat(6000)}\n(內容過長,以下省略)`,
        `--- 卡片 2 ---\n${'b'.repeat(6000)}\n(內容過長,以下省略)`,
      ].join('\n\n'),
    );
  });

  it('gives each of forty cards 400 units', () => {
    const { prompt, truncated } = buildSummaryPrompt(Array.from({ length: 40 }, () => ({ md: 'x'.repeat(401) })));
    expect(truncated).toBe(40);
    expect(prompt).toContain(`--- 卡片 40 ---\n${'x'.repeat(400)}\n(內容過長`);
  });
});

describe('where the summary goes', () => {
  it('centres over the selection, its bottom 80 above the highest card', () => {
    const at = summaryPlacement([
      { x: 0, y: 100, width: 300 },
      { x: 700, y: 400, width: 300 },
    ]);
    expect(at).toEqual({ x: 340, y: -200 });
  });

  it('uses the visible centre when no source is placed, never NaN', () => {
    const centre = visibleCenterWorld();
    expect(summaryPlacement([])).toEqual({ x: centre.x - 160, y: centre.y - 110 });
    expect(Number.isFinite(centre.x) && Number.isFinite(centre.y)).toBe(true);
  });
});

describe('summarising a selection', () => {
  beforeEach(() => {
    resetStores();
    useDialogStore.setState({ toasts: [] });
    useHistoryStore.getState().clear();
    ask.mockReset();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const cards = useCardStore.getState();
    cards.addCard(makeCard('A', '# A'), makePlacement('A', 0, 100, 300, 200));
    cards.addCard(makeCard('B', '# B'), makePlacement('B', 700, 400, 300, 200));
  });
  afterEach(() => vi.restoreAllMocks());

  it('makes one linked, undoable card and tells each step', async () => {
    ask.mockResolvedValue('- 共同重點');
    await summarizeSelection(['A', 'gone', 'B']);
    const summary = [...useCardStore.getState().cards.values()].find((c) => c.md === '- 共同重點');
    expect(summary?.metadata).toEqual({ aiSummaryOf: ['A', 'gone', 'B'] });
    const id = summary?.id ?? '';
    expect(useCardStore.getState().placements.get(id)).toMatchObject({ x: 340, y: -200, width: 320, height: 220 });
    expect([...useLinkStore.getState().links.keys()].sort()).toEqual([`ai_A_${id}`, `ai_B_${id}`]);
    expect(useEditingStore.getState().editingCardId).toBe(id);
    expect(ask.mock.calls[0]?.[0]).toContain('--- 卡片 2 ---\n# B');
    expect(toasts()).toEqual([
      ['info', 'AI 摘要 2 張卡中…'],
      ['success', '已生成摘要卡'],
    ]);

    useHistoryStore.getState().undo();
    expect(useCardStore.getState().cards.has(id)).toBe(false);
    expect(useLinkStore.getState().links.size).toBe(0);
    useHistoryStore.getState().redo();
    expect(useCardStore.getState().cards.has(id)).toBe(true);
    expect([...useLinkStore.getState().links.keys()].sort()).toEqual([`ai_A_${id}`, `ai_B_${id}`]);
  });

  it('runs one summary at a time', async () => {
    let answer: (text: string) => void = () => {};
    ask.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const first = summarizeSelection(['A', 'B']);
    await summarizeSelection(['A', 'B']);
    answer('摘要');
    await first;
    expect(ask).toHaveBeenCalledTimes(1);
    expect(toasts()).toContainEqual(['info', '已有一個 AI 摘要正在進行中']);
    expect(useCardStore.getState().cards.size).toBe(3);
  });

  it.each([
    ['a failed request', () => Promise.reject(new Error('端點壞了')), '端點壞了'],
    ['a blank answer', () => Promise.resolve('  '), 'AI 沒有回覆任何內容'],
  ])('%s makes nothing and tells why', async (_name, answer, reason) => {
    ask.mockImplementation(answer);
    await summarizeSelection(['A', 'B']);
    expect(useCardStore.getState().cards.size).toBe(2);
    expect(useHistoryStore.getState().past).toEqual([]);
    expect(toasts().at(-1)).toEqual([
      'error',
      `AI 摘要沒有完成(${reason}),卡片都沒有變動。確認設定 → AI 供應商連得上,再試一次。`,
    ]);
  });

  it('says nothing when fewer than two cards remain', async () => {
    await summarizeSelection(['A', 'gone']);
    expect(ask).not.toHaveBeenCalled();
    expect(toasts()).toEqual([]);
  });
});
