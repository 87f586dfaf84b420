// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppDialogs } from './AppDialogs';
import { appConfirm, appToast, useDialogStore, itemAt } from '../../lib';

beforeEach(() => {
  useDialogStore.setState({ toasts: [], confirms: [] });
  render(<AppDialogs />);
});
afterEach(cleanup);

const shownMessage = () => document.querySelector('.vellora-confirm-message')?.textContent;

describe('confirmation', () => {
  it('shows the newest request first, then the one underneath', async () => {
    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = appConfirm('first');
      second = appConfirm('second');
    });
    expect(shownMessage()).toBe('second');
    expect(document.querySelectorAll('.vellora-confirm-box')).toHaveLength(1);
    act(() => fireEvent.click(screen.getByText('取消')));
    expect(shownMessage()).toBe('first');
    act(() => fireEvent.click(screen.getByText('確定')));
    await expect(Promise.all([first, second])).resolves.toEqual([true, false]);
    expect(document.querySelector('.vellora-confirm-overlay')).toBeNull();
  });

  it.each([
    ['Enter', true],
    ['Escape', false],
  ])('%s answers %s and reaches no other handler', async (key, expected) => {
    const other = vi.fn();
    window.addEventListener('keydown', other);
    let answer!: Promise<boolean>;
    act(() => {
      answer = appConfirm('刪除這張卡片?', { danger: true, confirmLabel: '刪除' });
    });
    act(() => fireEvent.keyDown(document.body, { key }));
    await expect(answer).resolves.toBe(expected);
    expect(other).not.toHaveBeenCalled();
    window.removeEventListener('keydown', other);
  });

  it('focuses the confirm button, styled by the danger flag', () => {
    act(() => void appConfirm('x', { danger: true, confirmLabel: '刪除' }));
    const confirm = screen.getByText('刪除');
    expect(document.activeElement).toBe(confirm);
    expect(confirm.className).toBe('is-danger');
  });

  it('answers false to a press on the overlay but not to one inside the box', async () => {
    let answer!: Promise<boolean>;
    act(() => {
      answer = appConfirm('x');
    });
    act(() => fireEvent.pointerDown(document.querySelector('.vellora-confirm-message')!));
    expect(useDialogStore.getState().confirms).toHaveLength(1);
    act(() => fireEvent.pointerDown(document.querySelector('.vellora-confirm-overlay')!));
    await expect(answer).resolves.toBe(false);
  });
});

describe('toasts', () => {
  it('shows them oldest first and removes one on a click', () => {
    act(() => {
      appToast('one');
      appToast('two', 'error');
    });
    const toasts = screen.getAllByRole('status');
    expect(toasts.map((t) => [t.textContent, t.className])).toEqual([
      ['one', 'vellora-toast is-info'],
      ['two', 'vellora-toast is-error'],
    ]);
    act(() => fireEvent.click(itemAt(toasts, 0)));
    expect(screen.getAllByRole('status').map((t) => t.textContent)).toEqual(['two']);
  });

  it('runs the action once and removes the toast', () => {
    const onClick = vi.fn();
    act(() => appToast('已刪除', 'info', { action: { label: '復原', onClick } }));
    expect(screen.getByRole('status').className).toBe('vellora-toast is-info has-action');
    act(() => fireEvent.click(screen.getByText('復原')));
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('status')).toBeNull();
  });
});
