// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useDialogStore } from '../../lib/notify';
import { useUiStore } from '../../store';
import { useCardStore } from '../../store/cardStore';
import { ImportModal } from './ImportModal';

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const tab = (name: RegExp) => screen.getByRole('tab', { name });
const heading = () => document.querySelector('.vellora-import-report strong')?.textContent;

beforeEach(() => {
  useCardStore.getState().hydrate([{ id: 'old', md: '舊卡', metadata: {}, createdAt: 1, updatedAt: 1 }], []);
  useUiStore.setState({ importOpen: true, leftPanelOpen: false, leftPanelTab: 'tags' });
  useDialogStore.setState({ confirms: [] });
  render(<ImportModal />);
});
afterEach(cleanup);

describe('ImportModal', () => {
  it('previews pasted text, then imports the new cards into the library only', async () => {
    fireEvent.change(screen.getByPlaceholderText('把 markdown 貼進這裡…'), {
      target: { value: '舊卡\n---\n# 新卡\n內容' },
    });
    expect(button('匯入到卡片庫').disabled).toBe(true);
    fireEvent.click(button('預覽'));
    await waitFor(() => expect(heading()).toBe('會匯入 1 張卡'));
    expect(screen.getByText('重複略過 1')).toBeTruthy();
    expect(screen.getByText('看略過 / 警告明細(1)')).toBeTruthy();
    expect(document.querySelector('.vellora-import-preview-card')?.textContent).toBe('# 新卡\n內容');

    fireEvent.click(button('匯入到卡片庫'));
    const { cards, placements } = useCardStore.getState();
    expect([...cards.values()].map((c) => c.md)).toEqual(['舊卡', '# 新卡\n內容']);
    expect(placements.size).toBe(0);
    expect(useUiStore.getState()).toMatchObject({ importOpen: false, leftPanelOpen: true, leftPanelTab: 'library' });
  });

  it('previews nothing chosen as zero cards, and keeps a preview across tabs while the input empties', async () => {
    fireEvent.click(tab(/選 .md 檔/));
    const input = () => document.querySelector('input[type=file]') as HTMLInputElement;
    const chosen = new File(['# 一張'], 'one.md');
    fireEvent.change(input(), { target: { files: [chosen] } });
    fireEvent.click(button('預覽'));
    await waitFor(() => expect(heading()).toBe('會匯入 1 張卡'));

    fireEvent.click(tab(/貼上/));
    fireEvent.click(tab(/選 .md 檔/));
    expect(input().files?.length ?? 0).toBe(0);
    expect(heading()).toBe('會匯入 1 張卡');
    fireEvent.click(button('預覽'));
    await waitFor(() => expect(heading()).toBe('會匯入 0 張卡'));
    expect(button('匯入到卡片庫').disabled).toBe(true);
  });

  it('shares the path option between the folder and the other-tools tab', () => {
    fireEvent.click(tab(/整個資料夾/));
    fireEvent.click(screen.getByLabelText('把子資料夾路徑當 tag 加到 md 末尾'));
    fireEvent.click(tab(/Heptabase/));
    expect((screen.getByLabelText('把資料夾路徑當 tag') as HTMLInputElement).checked).toBe(false);
    expect(document.querySelector('input[webkitdirectory]')).toBeTruthy();
  });

  it('closes on Escape unless a confirmation is open, and on a press of the backdrop itself', () => {
    act(() => useDialogStore.setState({ confirms: [{ id: 1 } as never] }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(useUiStore.getState().importOpen).toBe(true);
    fireEvent.mouseDown(document.querySelector('.vellora-import-modal')!);
    expect(useUiStore.getState().importOpen).toBe(true);

    act(() => useDialogStore.setState({ confirms: [] }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(useUiStore.getState().importOpen).toBe(false);
    expect(document.querySelector('.vellora-import-overlay')).toBeNull();
  });
});
