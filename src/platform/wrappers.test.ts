import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getVersion, systemAccent } from './app';
import { invoke } from './bridge';
import { openFileDialogRead, pickFolder, pickFolderWriteTexts, saveFileDialog } from './dialog';
import { hostFileSystem } from './fs';
import { deleteEndpointKey, readEndpointKey, storeEndpointKey } from './keyStore';
import { appDataDir, homeDir } from './path';
import { openFolder, openUrl } from './shell';

vi.mock('./bridge', () => ({ invoke: vi.fn(), Channel: class {} }));
const invokeMock = vi.mocked(invoke);

describe('the service wrappers', () => {
  beforeEach(() => {
    invokeMock.mockReset();
    invokeMock.mockResolvedValue(null);
  });

  const filters = [{ name: '備份檔', extensions: ['zip'] }];
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown> | undefined][] = [
    ['exists', () => hostFileSystem.exists('/d/vellora'), 'fs.exists', { path: '/d/vellora' }],
    [
      'mkdir makes the parents',
      () => hostFileSystem.mkdir('/d/vellora/cards'),
      'fs.mkdir',
      { path: '/d/vellora/cards', recursive: true },
    ],
    [
      'readTextFile',
      () => hostFileSystem.readTextFile('/d/vellora/a.md'),
      'fs.read_text_file',
      { path: '/d/vellora/a.md' },
    ],
    [
      'writeTextFile',
      () => hostFileSystem.writeTextFile('/d/vellora/a.md', '卡'),
      'fs.write_text_file',
      { path: '/d/vellora/a.md', data: '卡' },
    ],
    [
      'remove takes folders with their contents',
      () => hostFileSystem.remove('/d/vellora/x'),
      'fs.remove',
      { path: '/d/vellora/x', recursive: true },
    ],
    [
      'rename',
      () => hostFileSystem.rename('/a/vellora/x.tmp', '/a/vellora/x'),
      'fs.rename',
      { oldPath: '/a/vellora/x.tmp', newPath: '/a/vellora/x' },
    ],
    [
      'copyFile',
      () => hostFileSystem.copyFile('/a/vellora/x', '/b/vellora/x'),
      'fs.copy_file',
      { fromPath: '/a/vellora/x', toPath: '/b/vellora/x' },
    ],
    ['homeDir', homeDir, 'path.resolve_directory', { directory: 'home' }],
    ['appDataDir', appDataDir, 'path.resolve_directory', { directory: 'appData' }],
    [
      'pickFolder',
      () => pickFolder('選擇資料夾'),
      'dialog.open',
      { directory: true, multiple: false, title: '選擇資料夾' },
    ],
    [
      'saveFileDialog',
      () => saveFileDialog('a.zip', filters, 'UEs='),
      'save_file_dialog',
      { defaultName: 'a.zip', filters, contentsB64: 'UEs=' },
    ],
    [
      'openFileDialogRead',
      () => openFileDialogRead('還原', filters),
      'open_file_dialog_read',
      { title: '還原', filters },
    ],
    [
      'openFileDialogRead with a size limit',
      () => openFileDialogRead('還原', filters, 1024),
      'open_file_dialog_read',
      { title: '還原', filters, maxBytes: 1024 },
    ],
    [
      'pickFolderWriteTexts',
      () => pickFolderWriteTexts('匯出', [{ name: 'a.md', content: 'x' }]),
      'pick_folder_write_texts',
      { title: '匯出', files: [{ name: 'a.md', content: 'x' }] },
    ],
    ['openUrl', () => openUrl('https://example.com'), 'shell.open', { path: 'https://example.com' }],
    ['openFolder', () => openFolder('/d/vellora'), 'shell.open', { path: '/d/vellora' }],
    ['getVersion', getVersion, 'app.version', undefined],
    ['systemAccent', systemAccent, 'system_accent', undefined],
    ['readEndpointKey', readEndpointKey, 'read_endpoint_key', undefined],
    ['storeEndpointKey', () => storeEndpointKey('sk-1'), 'store_endpoint_key', { key: 'sk-1' }],
    ['deleteEndpointKey', deleteEndpointKey, 'delete_endpoint_key', undefined],
  ];
  it.each(cases)('%s calls its host command with the keys the host reads', async (_name, run, command, args) => {
    await run();
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(invokeMock.mock.calls[0]).toEqual(args === undefined ? [command] : [command, args]);
  });

  it('lists a folder as name, isFile and isDirectory only', async () => {
    invokeMock.mockResolvedValue([{ name: 'a.md', isFile: true, isDirectory: false, isSymlink: false }]);
    await expect(hostFileSystem.readDir('/d/vellora/cards')).resolves.toEqual([
      { name: 'a.md', isFile: true, isDirectory: false },
    ]);
  });

  it('passes the host refusal text through unchanged', async () => {
    invokeMock.mockRejectedValue(new Error('不允許存取這個路徑: /etc/passwd'));
    await expect(hostFileSystem.readTextFile('/etc/passwd')).rejects.toEqual(
      new Error('不允許存取這個路徑: /etc/passwd'),
    );
    await expect(hostFileSystem.writeTextFile('/etc/x', 'x')).rejects.toEqual(
      new Error('不允許存取這個路徑: /etc/passwd'),
    );
  });
});
