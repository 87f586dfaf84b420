// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useDialogStore } from '../lib';
import { useCardStore, useLinkStore } from '../store';
import { useEditingStore, useUiStore } from '../session';
import { makeCard, makeLink, makePlacement, resetStores } from '../store/testFixtures';
import { RightSidebar } from './RightSidebar';

describe('right sidebar', () => {
  beforeEach(() => {
    resetStores();
    useUiStore.setState({ sidebarOpen: true, sidebarTab: 'backlinks', selectedTag: null });
  });
  afterEach(cleanup);

  it('asks for an edited card before it lists links', () => {
    render(<RightSidebar />);
    expect(screen.getByText('點一張卡片進入編輯,這裡會顯示連結')).toBeTruthy();
  });

  it('lists one row per link from an existing card, leaving out sections and vanished cards', () => {
    useCardStore.getState().hydrate([makeCard('A', '# Alpha'), makeCard('B', '# Beta')], [makePlacement('B')]);
    useLinkStore
      .getState()
      .hydrate([
        makeLink('m', 'A', 'B'),
        makeLink('w', 'A', 'B', { type: 'wikilink' }),
        makeLink('s', 'S', 'B', { fromKind: 'section' }),
        makeLink('g', 'gone', 'B'),
      ]);
    useEditingStore.getState().setEditing('B');
    render(<RightSidebar />);
    expect(screen.getAllByText('Alpha')).toHaveLength(2);
    act(() => fireEvent.click(screen.getByText('連出去')));
    expect(screen.getByText('這張卡片沒有指出去的連結')).toBeTruthy();
  });

  it('Escape closes it unless a confirmation is waiting', () => {
    render(<RightSidebar />);
    const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    useDialogStore.setState({
      confirms: [
        { id: 1, title: '', message: '', confirmLabel: '', cancelLabel: '', danger: false, resolve: () => {} },
      ],
    });
    escape();
    expect(useUiStore.getState().sidebarOpen).toBe(true);
    useDialogStore.setState({ confirms: [] });
    escape();
    expect(useUiStore.getState().sidebarOpen).toBe(false);
  });
});
