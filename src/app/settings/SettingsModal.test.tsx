// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDialogStore } from '../../lib';
import { useUiStore, type SettingsTab, useThemeStore } from '../../session';
import { AppDialogs } from '../ui';
import { SettingsModal } from './SettingsModal';

const host = vi.hoisted(() => ({
  desktop: false,
  chooseDataFolder: vi.fn(),
  importBackup: vi.fn(),
}));
vi.mock('../../platform', async (original) => ({
  ...(await original<typeof import('../../platform')>()),
  isDesktopHost: () => host.desktop,
}));
vi.mock('../../persistence', async (original) => ({
  ...(await original<typeof import('../../persistence')>()),
  getEffectiveDataDir: async () => '/home/u/Tavik/vellora',
  isUsingCustomDir: () => false,
  chooseDataFolder: host.chooseDataFolder,
}));
vi.mock('../dataBackup', () => ({ exportBackup: vi.fn(), importBackup: host.importBackup }));

function renderRoot() {
  return render(
    <div id="vellora-canvas-root">
      <button type="button">opener</button>
      <div className="vellora-fullscreen" style={{ position: 'fixed', zIndex: 5000 }}>
        <button type="button">above</button>
      </div>
      <div className="vellora-canvas">
        <button type="button">card</button>
      </div>
      <SettingsModal />
      <AppDialogs />
    </div>,
  );
}

beforeEach(() => {
  host.desktop = false;
  localStorage.clear();
  useUiStore.setState({ settingsTab: null, wheelMode: 'auto', fullCardZoom: 0.5 });
  useDialogStore.setState({ confirms: [], toasts: [] });
});
afterEach(cleanup);

const open = (tab: SettingsTab) => act(() => useUiStore.getState().setSettingsTab(tab));
const heading = () => document.querySelector('.vellora-settings-header h2')?.textContent;

describe('settings dialog', () => {
  it('makes everything but itself, confirmations and toasts unreachable while open, and gives the focus back on close', () => {
    renderRoot();
    const opener = screen.getByText('opener');
    const board = document.querySelector<HTMLElement>('.vellora-canvas')!;
    opener.focus();
    open('ai');
    expect(heading()).toBe('AI 供應商');
    expect(document.activeElement?.textContent).toBe('新手上路');
    const above = document.querySelector<HTMLElement>('.vellora-fullscreen')!;
    // Only a layer drawn above the overlay is inert; the overlay covers the rest, which are hidden from
    // assistive technology, and a focus that reaches one of them goes back to the dialog.
    expect(above.inert).toBe(true);
    expect((document.querySelector('.vellora-toast-stack') as HTMLElement).inert).toBe(false);
    for (const covered of [opener, board])
      expect([covered.inert, covered.getAttribute('aria-hidden')]).toEqual([false, 'true']);
    for (const name of ['card', 'opener']) {
      screen.getByText(name).focus();
      expect(document.activeElement?.closest('[role="dialog"]')).not.toBeNull();
    }
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(useUiStore.getState().settingsTab).toBeNull();
    expect([above.inert, opener.hasAttribute('aria-hidden'), board.hasAttribute('aria-hidden')]).toEqual([
      false,
      false,
      false,
    ]);
    expect(document.activeElement).toBe(opener);
    screen.getByText('card').focus();
    expect(document.activeElement?.textContent).toBe('card');
  });

  it('shows the shortcut table under an empty heading for a tab outside the list', () => {
    renderRoot();
    open('bogus' as SettingsTab);
    expect(heading()).toBe('');
    expect(document.querySelector('.vellora-shortcuts-body')).not.toBeNull();
  });

  it('applies each choice at once and writes nothing for a stored zoom outside the list', () => {
    vi.useFakeTimers();
    try {
      useUiStore.setState({ fullCardZoom: 0.45 });
      renderRoot();
      open('appearance');
      const zoom = document.querySelector<HTMLSelectElement>('.vellora-settings select')!;
      expect(zoom.selectedOptions[0]?.textContent).toBe('');
      vi.advanceTimersByTime(1000);
      expect(localStorage.getItem('vellora.fullCardZoom')).toBeNull();

      fireEvent.click(screen.getByRole('radio', { name: /^深色/ }));
      expect([useThemeStore.getState().pref, localStorage.getItem('vellora.theme')]).toEqual(['dark', 'dark']);
      fireEvent.change(zoom, { target: { value: '0.75' } });
      expect(useUiStore.getState().fullCardZoom).toBe(0.75);

      open('shortcuts');
      fireEvent.change(screen.getByRole('combobox', { name: '滾輪動作' }), { target: { value: 'pan' } });
      expect(useUiStore.getState().wheelMode).toBe('pan');
      vi.advanceTimersByTime(200);
      expect([localStorage.getItem('vellora.fullCardZoom'), localStorage.getItem('vellora.wheel.mode')]).toEqual([
        '0.75',
        'pan',
      ]);
    } finally {
      vi.useRealTimers();
      act(() => useThemeStore.getState().setPref('system'));
    }
  });

  it('data page: a chooser that fails shows its message, and a restore leaves the reload to the restore itself', async () => {
    host.desktop = true;
    host.chooseDataFolder.mockRejectedValueOnce(new Error('path: {}'));
    host.importBackup.mockResolvedValueOnce({ ok: true, needReload: true });
    const timers = vi.spyOn(window, 'setTimeout');
    renderRoot();
    open('data');
    expect(await screen.findByText('目前:/home/u/Tavik/vellora（預設）')).toBeTruthy();
    expect(screen.getByRole('button', { name: '改回預設' }).hasAttribute('disabled')).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: '選擇資料夾…' }));
    expect(await screen.findByText('失敗:path: {}')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: '匯入備份…' }));
    const confirm = await screen.findByRole('alertdialog');
    fireEvent.click(confirm.querySelector('.is-danger')!);
    expect(await screen.findByText('還原完成,重新載入中…')).toBeTruthy();
    expect(timers.mock.calls.some(([, ms]) => ms === 600)).toBe(false);
    timers.mockRestore();
  });
});
