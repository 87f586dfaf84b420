import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bytesToBase64 } from '../lib';
import { invoke } from './bridge';
import { pickImportFolder, UnreadableFileError } from './importFolder';

vi.mock('./bridge', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const MB = 1 << 20;
const b64 = (text: string) => bytesToBase64(new TextEncoder().encode(text));
const text = async (buffer: Promise<ArrayBuffer>) => new TextDecoder().decode(await buffer);

/** A host holding a walk of files with these sizes; it answers each read call as asked. */
function host(
  sizes: number[],
  answer = (index: number): { b64: string } | { reason: string } => ({ b64: b64(`file ${index}`) }),
) {
  const reads: [number, number][] = [];
  invokeMock.mockImplementation(async (command, args) => {
    if (command === 'pick_import_folder')
      return {
        grant: 3,
        folder: '筆記',
        files: sizes.map((size, i) => ({ path: `筆記/sub/${i}.md`, size })),
        skipped: [{ path: '筆記/loop', reason: '連結繞回上層資料夾,已略過', files: 1 }],
      };
    if (command === 'read_import_files') {
      const { from, count } = args as { from: number; count: number };
      reads.push([from, count]);
      return Array.from({ length: Math.min(count, sizes.length - from) }, (_, i) => answer(from + i));
    }
    return null;
  });
  return reads;
}

describe('pickImportFolder', () => {
  beforeEach(() => invokeMock.mockReset());

  it('gives each file its path under the picked folder and reads them in batches of a few megabytes', async () => {
    const reads = host([3 * MB, 1 * MB, 1 * MB, 100, 100]);
    const folder = (await pickImportFolder('選擇要匯入的資料夾', ['md', 'markdown']))!;
    expect(invokeMock).toHaveBeenCalledWith('pick_import_folder', {
      title: '選擇要匯入的資料夾',
      extensions: ['md', 'markdown'],
    });
    expect(folder.name).toBe('筆記');
    expect(folder.files[1]).toMatchObject({ name: '1.md', webkitRelativePath: '筆記/sub/1.md' });
    expect(folder.skipped).toEqual([{ path: '筆記/loop', reason: '連結繞回上層資料夾,已略過', files: 1 }]);
    for (let i = 0; i < 5; i++) expect(await text(folder.files[i]!.arrayBuffer())).toBe(`file ${i}`);
    expect(reads).toEqual([
      [0, 2],
      [2, 3],
    ]);
    folder.release();
    expect(invokeMock).toHaveBeenLastCalledWith('release_import_folder', { grant: 3 });
  });

  it('fails only the files the host could not read, with its reason, and asks again for files it left out', async () => {
    const reads = host([10, 10, 10], (i) => (i === 1 ? { reason: '沒有讀取權限,已略過' } : { b64: b64(`file ${i}`) }));
    const folder = (await pickImportFolder('t', ['md']))!;
    expect(await text(folder.files[0]!.arrayBuffer())).toBe('file 0');
    await expect(folder.files[1]!.arrayBuffer()).rejects.toEqual(new UnreadableFileError('沒有讀取權限,已略過'));
    expect(await text(folder.files[2]!.arrayBuffer())).toBe('file 2');

    // An answer shorter than asked (a file grew since the walk): the rest is asked for again.
    const again = (await pickImportFolder('t', ['md']))!;
    invokeMock.mockImplementationOnce(async () => [{ b64: b64('only one') }]);
    reads.length = 0;
    expect(await text(again.files[0]!.arrayBuffer())).toBe('only one');
    expect(await text(again.files[2]!.arrayBuffer())).toBe('file 2');
    expect(reads).toEqual([[2, 1]]);

    // A folder the host no longer holds: every file says so.
    const gone = (await pickImportFolder('t', ['md']))!;
    invokeMock.mockRejectedValueOnce(new Error('這個資料夾已不能讀取,請重新選擇資料夾'));
    await expect(gone.files[2]!.arrayBuffer()).rejects.toBeInstanceOf(UnreadableFileError);
  });

  it('answers null when the chooser is cancelled', async () => {
    invokeMock.mockResolvedValue(null);
    expect(await pickImportFolder('t', ['md'])).toBeNull();
  });
});
