import { afterEach, describe, expect, it, vi } from 'vitest';
import { pdfImageBox, uniqueEntryName } from './cardExports';
import { base64ToBytes, bytesToBase64 } from '../lib';
import { saveFilesToFolder, saveSingleFile } from './saveBridge';

/** A desktop host whose commands answer from the given table. */
function host(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  vi.stubGlobal('__TAVIK__', {
    invoke: async (cmd: string, args: Record<string, unknown>) => {
      calls.push([cmd, args]);
      const answer = answers[cmd];
      if (!answer) throw new Error(`no answer for ${cmd}`);
      return answer(args);
    },
    channel: () => 0,
  });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());
const filters = [{ name: 'Markdown', extensions: ['md'] }];

describe('saveSingleFile in the desktop host', () => {
  it('sends UTF-8 without a byte-order mark and answers saved, cancelled or the host text', async () => {
    const answers = [true, false];
    const calls = host({
      save_file_dialog: () => {
        const next = answers.shift();
        // eslint-disable-next-line @typescript-eslint/only-throw-error -- the host rejects with plain text
        if (next === undefined) throw 'write /x/a.md failed: No space left on device (os error 28)';
        return next;
      },
    });
    expect(await saveSingleFile('卡片', 'a.md', filters)).toEqual({ ok: true });
    expect(calls[0]).toEqual([
      'save_file_dialog',
      { defaultName: 'a.md', filters, contentsB64: bytesToBase64(new TextEncoder().encode('卡片')) },
    ]);
    expect(await saveSingleFile(new Uint8Array([1]), 'a.md', filters)).toEqual({ ok: false, reason: '已取消' });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await saveSingleFile('x', 'a.md', filters)).toEqual({
      ok: false,
      reason: 'write /x/a.md failed: No space left on device (os error 28)',
    });
  });
});

describe('saveFilesToFolder in the desktop host', () => {
  it('makes names unique regardless of case, opens the chosen folder and counts the files', async () => {
    const calls = host({ pick_folder_write_texts: () => '/home/u/out', 'shell.open': () => null });
    const files = [
      { name: 'Note.md', content: 'a' },
      { name: 'note.md', content: 'b' },
    ];
    expect(await saveFilesToFolder(files, 'x.zip')).toEqual({ ok: true, count: 2 });
    expect(calls).toEqual([
      [
        'pick_folder_write_texts',
        {
          title: '選擇匯出資料夾',
          files: [
            { name: 'Note.md', content: 'a' },
            { name: 'note-2.md', content: 'b' },
          ],
        },
      ],
      ['shell.open', { path: '/home/u/out' }],
    ]);
  });

  it('answers an empty list itself, a cancel, and a refused name', async () => {
    const answers: unknown[] = [null, '非法檔名: CON'];
    const calls = host({
      pick_folder_write_texts: () => {
        const next = answers.shift();
        // eslint-disable-next-line @typescript-eslint/only-throw-error -- the host rejects with plain text
        if (typeof next === 'string') throw next;
        return next;
      },
    });
    expect(await saveFilesToFolder([], 'x.zip')).toEqual({ ok: false, count: 0, reason: '沒有檔案可匯出' });
    expect(calls).toEqual([]);
    const one = [{ name: 'a.md', content: '' }];
    expect(await saveFilesToFolder(one, 'x.zip')).toEqual({ ok: false, count: 0, reason: '已取消' });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await saveFilesToFolder(one, 'x.zip')).toEqual({ ok: false, count: 0, reason: '非法檔名: CON' });
  });
});

it('round-trips bytes through base64', () => {
  const bytes = new Uint8Array(70_000).map((_, i) => (i * 31) % 256);
  expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
  expect(bytesToBase64(new Uint8Array([0xfa, 0xfb]))).toBe('+vs=');
});

describe('card export layout', () => {
  it.each([
    ['twice as wide as high', 960, 480, { x: 20, y: 106, w: 170, h: 85 }],
    ['four times as high as wide', 250, 1000, { x: 72.875, y: 20, w: 64.25, h: 257 }],
  ])('places a picture %s on an A4 page', (_name, width, height, box) => {
    expect(pdfImageBox(width, height)).toEqual(box);
  });

  it('renames a repeated archive entry before its extension, keeping names that differ in case', () => {
    const taken = new Set<string>();
    expect(['a.png', 'a.png', 'A.png', 'a.png'].map((name) => uniqueEntryName(taken, name))).toEqual([
      'a.png',
      'a-2.png',
      'A.png',
      'a-3.png',
    ]);
  });
});
