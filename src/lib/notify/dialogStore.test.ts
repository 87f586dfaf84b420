import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appConfirm, appToast, useDialogStore } from './dialogStore';
import { itemAt } from '../items';

const messages = () => useDialogStore.getState().toasts.map((t) => t.message);

beforeEach(() => {
  vi.useFakeTimers();
  useDialogStore.setState({ toasts: [], confirms: [] });
});
afterEach(() => vi.useRealTimers());

describe('appToast', () => {
  it('keeps toasts in request order, each leaving on its own timer', () => {
    appToast('a');
    vi.advanceTimersByTime(1_000);
    appToast('b', 'success', { action: { label: '復原', onClick: () => {} } });
    appToast('c', 'error', { durationMs: 20_000 });
    expect(useDialogStore.getState().toasts.map((t) => [t.message, t.kind])).toEqual([
      ['a', 'info'],
      ['b', 'success'],
      ['c', 'error'],
    ]);
    vi.advanceTimersByTime(2_500);
    expect(messages()).toEqual(['b', 'c']);
    vi.advanceTimersByTime(3_499);
    expect(messages()).toEqual(['b', 'c']);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual(['c']);
    vi.advanceTimersByTime(13_999);
    expect(messages()).toEqual(['c']);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual([]);
  });

  it('numbers toasts and confirmations from one rising counter', () => {
    appToast('a');
    void appConfirm('b');
    appToast('c');
    const { toasts, confirms } = useDialogStore.getState();
    const [first, second, confirm] = [itemAt(toasts, 0), itemAt(toasts, 1), itemAt(confirms, 0)];
    expect([first.id, confirm.id, second.id]).toEqual([first.id, first.id + 1, first.id + 2]);
  });

  it('lets the timer of a toast already dismissed change nothing', () => {
    appToast('a');
    appToast('b', 'info', { durationMs: 10_000 });
    const { toasts, _dismissToast } = useDialogStore.getState();
    _dismissToast(itemAt(toasts, 0).id);
    const after = useDialogStore.getState();
    vi.advanceTimersByTime(3_500);
    expect(useDialogStore.getState()).toBe(after);
  });
});

describe('appConfirm', () => {
  it('fills in the default texts', () => {
    void appConfirm('刪除嗎?');
    expect(useDialogStore.getState().confirms[0]).toMatchObject({
      title: '請確認',
      message: '刪除嗎?',
      confirmLabel: '確定',
      cancelLabel: '取消',
      danger: false,
    });
  });

  it('settles each promise with its own answer, once', async () => {
    const first = appConfirm('first', { danger: true, confirmLabel: '刪除' });
    const second = appConfirm('second');
    const { confirms } = useDialogStore.getState();
    const [a, b] = [itemAt(confirms, 0), itemAt(confirms, 1)];
    const { _resolveConfirm } = useDialogStore.getState();
    _resolveConfirm(b.id, false);
    _resolveConfirm(b.id, true);
    expect(useDialogStore.getState().confirms).toEqual([a]);
    _resolveConfirm(a.id, true);
    await expect(Promise.all([first, second])).resolves.toEqual([true, false]);
    expect(useDialogStore.getState().confirms).toEqual([]);
  });
});
