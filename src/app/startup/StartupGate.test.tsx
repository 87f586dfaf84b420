// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { StartupGate } from './StartupGate';

afterEach(cleanup);

describe('StartupGate', () => {
  it('shows loading, then the failure with its folder, and the board after a retry', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const initApp = vi.fn().mockRejectedValueOnce(new Error('EACCES: /data')).mockResolvedValue(undefined);
    const getDataDir = async () => '/home/u/Tavik/vellora';
    render(
      <StartupGate initApp={initApp} getDataDir={getDataDir}>
        <div>board</div>
      </StartupGate>,
    );
    expect(screen.getByText('載入中…')).toBeTruthy();
    expect(await screen.findByText('啟動失敗')).toBeTruthy();
    expect(screen.getByText('EACCES: /data')).toBeTruthy();
    expect(await screen.findByText('資料夾:/home/u/Tavik/vellora')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText('重試')));
    expect(await screen.findByText('board')).toBeTruthy();
    expect(initApp).toHaveBeenCalledTimes(2);
  });
});
