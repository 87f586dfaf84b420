// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useCardStore } from '../../store';
import { useEditingStore, useUiStore } from '../../session';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { FullscreenCard } from './FullscreenCard';

beforeEach(() => {
  resetStores();
  useUiStore.setState({ fullscreenCardId: null });
  useCardStore
    .getState()
    .hydrate(
      [makeCard('board1', '# 板上的卡\n\n內容', { metadata: { sourcePaneH: 240 } }), makeCard('lib001', '')],
      [makePlacement('board1')],
    );
});
afterEach(cleanup);

const open = (id: string | null) => act(() => useUiStore.getState().setFullscreenCardId(id));

describe('full-screen card', () => {
  it('shows nothing until a card is opened, then edits it with its title and pane height', () => {
    const { container } = render(<FullscreenCard />);
    expect(container.innerHTML).toBe('');
    open('board1');
    expect(useEditingStore.getState().editingCardId).toBe('board1');
    expect(container.querySelector('.vellora-fullscreen-crumb')?.textContent).toBe('板上的卡');
    const panel = container.querySelector<HTMLElement>('.vellora-fullscreen')!;
    expect(panel.style.getPropertyValue('--vl-source-h')).toBe('240px');
    expect(container.querySelector('.vellora-fullscreen-close')?.getAttribute('title')).toBe('關閉(Esc)');
    expect(panel.querySelector('aside.vellora-inspector')?.getAttribute('aria-label')).toBe('卡片資訊');
  });

  it('opens a library card without a placement, titled "(空白卡片)" when empty', () => {
    const { container } = render(<FullscreenCard />);
    open('lib001');
    expect(container.querySelector('.vellora-fullscreen-crumb')?.textContent).toBe('(空白卡片)');
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['the close button', (c: HTMLElement) => fireEvent.click(c.querySelector('.vellora-fullscreen-close')!)],
    [
      'a press on the backdrop',
      (c: HTMLElement) => fireEvent.mouseDown(c.querySelector('.vellora-fullscreen-overlay')!),
    ],
  ])('closes with %s and ends editing', (_, closeWith) => {
    const { container } = render(<FullscreenCard />);
    open('board1');
    closeWith(container);
    expect(useUiStore.getState().fullscreenCardId).toBeNull();
    expect(useEditingStore.getState().editingCardId).toBeNull();
    expect(container.innerHTML).toBe('');
  });

  it('stays open on a press inside the panel and on an Escape an inner handler took', () => {
    const { container } = render(<FullscreenCard />);
    open('board1');
    fireEvent.mouseDown(container.querySelector('.vellora-fullscreen-body')!);
    const taken = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    taken.preventDefault();
    act(() => void window.dispatchEvent(taken));
    expect(useUiStore.getState().fullscreenCardId).toBe('board1');
  });
});
