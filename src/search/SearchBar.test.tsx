// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore } from '../store';
import { makeCard } from '../store/testFixtures';
import { SearchBar } from './SearchBar';
import { useSemanticStatus, type SemanticStatus } from './semanticStatus';
import { setEmbedWorkerFactory, type EmbedWorker } from './workerClient';

type Status = Partial<
  Pick<
    SemanticStatus,
    'modelLoading' | 'modelReady' | 'modelError' | 'modelDownloadPct' | 'queueRemaining' | 'embeddedCount'
  >
>;

const quiet: Status = {
  modelLoading: false,
  modelReady: false,
  modelError: null,
  modelDownloadPct: null,
  queueRemaining: 0,
  embeddedCount: 0,
};

const silentWorker = (): EmbedWorker => ({ postMessage() {}, terminate() {}, onmessage: null, onerror: null });

beforeEach(() => {
  setEmbedWorkerFactory(silentWorker);
  useSemanticStatus.setState(quiet);
  useCardStore.getState().hydrate([makeCard('a', '# Alpha\nbody', { luhmannId: '1a' })], []);
  render(<SearchBar />);
});

afterEach(() => {
  cleanup();
  setEmbedWorkerFactory(null);
  vi.useRealTimers();
});

const input = () => screen.getByRole('textbox', { name: '搜尋卡片' });
const badge = () => document.querySelector('.vellora-searchbar .badge');
const message = () => document.querySelector('.vellora-search-empty')?.textContent;

function semanticWith(status: Status, query = 'idea') {
  fireEvent.change(input(), { target: { value: query } });
  fireEvent.click(screen.getByRole('button', { name: '語意' }));
  act(() => useSemanticStatus.setState({ ...quiet, ...status }));
}

describe('SearchBar', () => {
  it('lists full-text hits with their luhmannId and preview; a blank query shows 沒有結果', () => {
    fireEvent.change(input(), { target: { value: 'alp' } });
    expect(document.querySelector('.vellora-search-result')?.textContent).toBe('1aAlpha body');
    fireEvent.change(input(), { target: { value: '   ' } });
    expect(message()).toBe('沒有結果');
  });

  it.each<[string, Status, string | null, string | null]>([
    ['loading', { modelLoading: true }, '載入模型中…', 'badge loading'],
    ['downloading', { modelLoading: true, modelDownloadPct: 42 }, '下載模型 42%', 'badge loading'],
    ['failed', { modelError: 'offline' }, '模型載入失敗', 'badge error'],
    ['embedding', { modelReady: true, queueRemaining: 3, embeddedCount: 5 }, '語意索引 5/8', 'badge progress'],
    ['ready', { modelReady: true }, '語意就緒', 'badge ready'],
    ['idle', {}, null, null],
  ])('badge while %s', (_, status, text, className) => {
    semanticWith(status);
    expect(badge()?.textContent ?? null).toBe(text);
    expect(badge()?.className ?? null).toBe(className);
  });

  it.each<[string, Status, string]>([
    ['failed', { modelError: 'offline' }, '語意模型載入失敗:offline(切到「全文」再切回「語意」可重試)'],
    ['loading', { modelLoading: true }, '載入語意模型中…'],
    ['downloading', { modelLoading: true, modelDownloadPct: 7 }, '首次需下載語意模型(約 110MB)· 7%'],
    ['waiting for the search', { modelReady: true, embeddedCount: 2 }, '搜尋中…'],
  ])('empty semantic results while %s', (_, status, text) => {
    semanticWith(status);
    expect(message()).toBe(text);
  });

  it('says the index is being built until a row exists, and never 搜尋中… for a blank query', () => {
    semanticWith({ modelReady: true }, '  ');
    expect(message()).toBe('語意索引建立中,請稍候');
    act(() => useSemanticStatus.setState({ embeddedCount: 1 }));
    expect(message()).toBe('沒有結果');
  });

  it('shows the placeholder of the mode, and Escape empties the query', () => {
    expect(input().getAttribute('placeholder')).toBe('搜尋卡片');
    semanticWith({});
    expect(input().getAttribute('placeholder')).toBe('輸入一個概念,找意思相近的卡');
    fireEvent.keyDown(input(), { key: 'Escape' });
    expect((input() as HTMLInputElement).value).toBe('');
    expect(document.querySelector('.vellora-search-results')).toBeNull();
  });

  it('focuses and selects the field on Ctrl+K or Cmd+K, not with Alt', () => {
    fireEvent.change(input(), { target: { value: 'abc' } });
    for (const [keys, focused] of [
      [{ ctrlKey: true, altKey: true }, false],
      [{ ctrlKey: true }, true],
      [{ metaKey: true, shiftKey: true, key: 'K' }, true],
    ] as const) {
      (input() as HTMLInputElement).blur();
      fireEvent.keyDown(window, { key: 'k', ...keys });
      expect(document.activeElement === input()).toBe(focused);
    }
    expect((input() as HTMLInputElement).selectionEnd).toBe(3);
  });
});
