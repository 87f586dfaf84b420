// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSemanticStatus } from '../search';
import { useCardStore, useLinkStore } from '../store';
import { useUiStore } from '../session';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';
import { CardInspector } from './CardInspector';

const neighbors = vi.hoisted(() => ({ ids: [] as string[], calls: 0 }));
vi.mock('../search/semantic', async (original) => ({
  ...(await original<typeof import('../search/semantic')>()),
  semanticNeighbors: () => {
    neighbors.calls++;
    return neighbors.ids.map((id, i) => ({ id, score: 1 - i / 10 }));
  },
}));

const section = (name: string) => screen.getByRole('heading', { name: new RegExp(`^${name}`) }).closest('section')!;
const titles = (name: string) =>
  [...section(name).querySelectorAll('.vellora-inspector-title')].map((el) => el.textContent);

beforeEach(() => {
  resetStores();
  useSemanticStatus.setState({ embeddedCount: 0 });
  Object.assign(neighbors, { ids: [], calls: 0 });
  useCardStore
    .getState()
    .hydrate(
      [
        makeCard('A', '# Alpha'),
        makeCard('B', '# Beta', { metadata: { tags: ['讀書', '想法'] } }),
        makeCard('C', '   '),
        makeCard('D', 'Delta'),
      ],
      [makePlacement('B')],
    );
});
afterEach(cleanup);

describe('card inspector', () => {
  it('lists each linked card once, skipping sections and vanished cards, and opens a row full-screen', () => {
    useLinkStore
      .getState()
      .hydrate([
        makeLink('m', 'A', 'B'),
        makeLink('w', 'A', 'B', { type: 'wikilink' }),
        makeLink('s', 'S', 'B', { fromKind: 'section' }),
        makeLink('g', 'gone', 'B'),
        makeLink('o', 'B', 'C'),
        makeLink('t', 'B', 'S', { toKind: 'section' }),
      ]);
    useUiStore.setState({ fullscreenCardId: 'B' });
    render(<CardInspector cardId="B" />);
    expect(screen.getByRole('complementary', { name: '卡片資訊' })).toBeTruthy();
    expect(titles('連到這張的卡')).toEqual(['Alpha']);
    expect(titles('這張連出去的卡')).toEqual(['(空白卡片)']);
    expect(within(section('連到這張的卡')).getByText('1').className).toBe('vellora-inspector-count');
    act(() => fireEvent.click(screen.getByText('Alpha')));
    expect(useUiStore.getState().fullscreenCardId).toBe('A');
  });

  it('shows one empty-links note when nothing links, and each list its own note when only the other has rows', () => {
    const { rerender } = render(<CardInspector cardId="D" />);
    expect(screen.getByText(/這張卡還沒跟別張連起來/).closest('section')?.className).toContain('vellora-empty-illus');
    expect(screen.queryByText('連到這張的卡')).toBeNull();
    expect(screen.getByText('在卡片裡打 #標籤 就會出現在這裡')).toBeTruthy();

    act(() => useLinkStore.getState().hydrate([makeLink('o', 'D', 'A')]));
    rerender(<CardInspector cardId="D" />);
    expect(screen.getByText('還沒有卡片連到這裡')).toBeTruthy();
    expect(titles('這張連出去的卡')).toEqual(['Alpha']);
    expect(screen.queryByText(/這張卡還沒跟別張連起來/)).toBeNull();
  });

  it('shows the tags as chips', () => {
    render(<CardInspector cardId="B" />);
    const chips = [...document.querySelectorAll('.vellora-inspector-tags .vellora-inspector-tag')];
    expect(chips.map((chip) => chip.textContent)).toEqual(['#讀書', '#想法']);
  });

  it('asks for an index, then for patience, then lists the nearest cards, worked out again only for a new count or card', () => {
    const { rerender } = render(<CardInspector cardId="B" />);
    expect(within(section('意思相近')).getByText('在搜尋列切到「語意」建立索引後,這裡會出現')).toBeTruthy();
    expect(neighbors.calls).toBe(0);

    act(() => useSemanticStatus.getState().setEmbeddedCount(1));
    expect(within(section('意思相近')).getByText('這張卡還沒算好語意,稍後再看')).toBeTruthy();

    neighbors.ids = ['D', 'A'];
    act(() => useSemanticStatus.getState().setEmbeddedCount(3));
    expect(titles('意思相近')).toEqual(['Delta', 'Alpha']);
    const calls = neighbors.calls;
    act(() => useCardStore.getState().updateMd('B', '# Beta again'));
    act(() => useCardStore.getState().updateMd('D', 'Delta renamed'));
    expect(titles('意思相近')).toEqual(['Delta renamed', 'Alpha']);
    expect(neighbors.calls).toBe(calls);

    act(() => useCardStore.getState().removeCard('D'));
    expect(titles('意思相近')).toEqual(['Alpha']);
    rerender(<CardInspector cardId="A" />);
    expect(neighbors.calls).toBe(calls + 1);
  });
});
