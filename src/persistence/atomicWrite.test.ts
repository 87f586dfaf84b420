import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { atomicWrite } from './atomicWrite';
import { MemoryFileSystem } from './testing/memoryFileSystem';

const TARGET = '/d/vellora/index.json';

describe('atomicWrite', () => {
  let fs: MemoryFileSystem;
  beforeEach(() => {
    vi.useFakeTimers();
    fs = new MemoryFileSystem();
    fs.put(TARGET, 'old');
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    [0, 0],
    [1, 50],
    [2, 200],
    [3, 500],
  ])('renames over the target after %i failed renames, %i ms of waits', async (failures, waitedMs) => {
    fs.failOn('rename', `${TARGET}.tmp`, { times: failures });
    const start = Date.now();
    const done = atomicWrite(fs, TARGET, 'new');
    await vi.runAllTimersAsync();
    await done;
    expect(Date.now() - start).toBe(waitedMs);
    expect(fs.read(TARGET)).toBe('new');
    expect(fs.read(`${TARGET}.tmp`)).toBeUndefined();
  });

  it('raises the first rename error and leaves the old target and the new text beside it', async () => {
    let attempt = 0;
    fs.failOn('rename', (path) => path.endsWith('.tmp') && ++attempt > 0, { message: 'locked' });
    const done = atomicWrite(fs, TARGET, 'new').catch((error: Error) => error);
    await vi.runAllTimersAsync();
    expect(await done).toEqual(new Error('locked'));
    expect(attempt).toBe(4);
    expect(fs.read(TARGET)).toBe('old');
    expect(fs.read(`${TARGET}.tmp`)).toBe('new');
  });

  it('raises the failed flush of a rename that already moved the file, not the retries that find it gone', async () => {
    const rename = fs.rename.bind(fs);
    vi.spyOn(fs, 'rename').mockImplementationOnce(async (from, to) => {
      await rename(from, to);
      throw new Error('flush failed');
    });
    const done = atomicWrite(fs, TARGET, 'new').catch((error: Error) => error);
    await vi.runAllTimersAsync();
    expect(await done).toEqual(new Error('flush failed'));
    expect(fs.read(TARGET)).toBe('new');
  });

  it('does not retry when the temporary file cannot be written', async () => {
    fs.failOn('writeTextFile', `${TARGET}.tmp`, { message: 'disk full' });
    const rename = vi.spyOn(fs, 'rename');
    await expect(atomicWrite(fs, TARGET, 'new')).rejects.toThrow('disk full');
    expect(rename).not.toHaveBeenCalled();
    expect(fs.read(TARGET)).toBe('old');
  });
});
