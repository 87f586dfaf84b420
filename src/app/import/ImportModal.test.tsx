// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDialogStore } from '../../lib';
import { pickImportFolder, UnreadableFileError, type PickedFolder } from '../../platform';
import { useUiStore } from '../../session';
import { useCardStore } from '../../store';
import { ImportModal } from './ImportModal';

const host = vi.hoisted(() => ({ desktop: false }));
vi.mock('../../platform', async (original) => ({
  ...(await original<typeof import('../../platform')>()),
  isDesktopHost: () => host.desktop,
}));
vi.mock('../../platform/importFolder', async (original) => ({
  ...(await original<typeof import('../../platform/importFolder')>()),
  pickImportFolder: vi.fn(),
}));

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const tab = (name: RegExp) => screen.getByRole('tab', { name });
const heading = () => document.querySelector('.vellora-import-report strong')?.textContent;

beforeEach(() => {
  host.desktop = false;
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

  it("shows its own button in place of the web view's file input, and what was chosen", () => {
    fireEvent.click(tab(/選 .md 檔/));
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    expect(input.hidden).toBe(true);
    expect(screen.getByText('尚未選擇檔案')).toBeTruthy();
    const opened = vi.spyOn(input, 'click');
    fireEvent.click(button('選擇檔案…'));
    expect(opened).toHaveBeenCalledTimes(1);
    fireEvent.change(input, { target: { files: [new File(['a'], 'a.md'), new File(['b'], 'b.md')] } });
    expect(screen.getByText('已選 2 個檔案')).toBeTruthy();
  });

  it('in the desktop program picks the folder through the host and reports the files it left out', async () => {
    host.desktop = true;
    const file = (path: string, read: () => Promise<ArrayBuffer>) => ({
      name: path.split('/').at(-1)!,
      webkitRelativePath: path,
      arrayBuffer: read,
    });
    const release = vi.fn();
    const folder: PickedFolder = {
      name: '筆記',
      files: [
        file('筆記/讀書/書單.md', () => new Blob(['# 書單']).arrayBuffer()),
        file('筆記/locked.md', () => Promise.reject(new UnreadableFileError('沒有讀取權限,已略過'))),
      ],
      skipped: [{ path: '筆記', reason: '另外 3 個檔案沒有讀取', files: 3 }],
      release,
    };
    vi.mocked(pickImportFolder).mockResolvedValueOnce(folder).mockRejectedValueOnce(new Error('讀不到這個資料夾: /x'));
    fireEvent.click(tab(/整個資料夾/));
    expect(document.querySelector('input[type=file]')).toBeNull();
    fireEvent.click(button('選擇資料夾…'));
    await waitFor(() => expect(screen.getByText('已選「筆記」:2 個 Markdown 檔')).toBeTruthy());
    expect(pickImportFolder).toHaveBeenCalledWith('選擇要匯入的資料夾', ['md', 'markdown']);

    fireEvent.click(button('預覽'));
    await waitFor(() => expect(heading()).toBe('會匯入 1 張卡'));
    expect(screen.getByText('檔案略過 4')).toBeTruthy();
    expect([...document.querySelectorAll('.vellora-import-report-details li')].map((li) => li.textContent)).toEqual([
      '筆記 — 另外 3 個檔案沒有讀取',
      '筆記/locked.md — 沒有讀取權限,已略過',
    ]);
    expect(document.querySelector('.vellora-import-preview-card')?.textContent).toBe('# 書單\n\n#筆記/讀書');

    // A failed pick says why; the folder held before is let go once another tab is shown.
    fireEvent.click(button('選擇資料夾…'));
    await waitFor(() => expect(screen.getByText('讀不到這個資料夾: /x')).toBeTruthy());
    expect(release).not.toHaveBeenCalled();
    fireEvent.click(tab(/貼上/));
    expect(release).toHaveBeenCalledTimes(1);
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
