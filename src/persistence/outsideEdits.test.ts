import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildCardFile } from './cardFile';
import { DATA, fileStoreFixture, testCard } from './testing/fileStoreFixture';

const NOW = new Date(2025, 2, 4, 5, 6, 7).getTime();
const CARD = `${DATA}/cards/a.md`;
const INDEX = `${DATA}/index.json`;
const OUTSIDE_TEXT = '---\nid: "a"\n---\n# 同步工具寫進來的內容';

async function settle<T>(promise: Promise<T>): Promise<T> {
  await vi.runAllTimersAsync();
  return promise;
}

/** A loaded box with card a and one placement written, as after a start and a first save. */
async function loaded() {
  const fixture = fileStoreFixture();
  fixture.fs.put(CARD, buildCardFile(testCard('a', '# 原本的標題')));
  await settle(fixture.adapter.loadAll());
  await settle(fixture.adapter.savePlacements([{ cardId: 'a', x: 0, y: 0, width: 480, height: 320 }], []));
  fixture.toast.mockClear();
  return fixture;
}

const placement = (x: number) => ({ cardId: 'a', x, y: 0, width: 480, height: 320 });

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  for (const level of ['info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('a card file changed by another program', () => {
  it('is kept byte for byte as a version before the card is written, and the card is named in a toast', async () => {
    const { fs, adapter, versions, toast } = await loaded();
    fs.put(CARD, OUTSIDE_TEXT);
    await adapter.saveCards([testCard('a', '# 在 Tavik 裡改的')], []);
    expect(fs.read(CARD)).toBe(buildCardFile(testCard('a', '# 在 Tavik 裡改的')));
    expect(fs.list(`${DATA}/.versions/a`).map((name) => fs.read(`${DATA}/.versions/a/${name}`))).toEqual([
      OUTSIDE_TEXT,
    ]);
    expect((await versions.list('a')).map((v) => v.card.md)).toContain('# 同步工具寫進來的內容');
    expect(toast).toHaveBeenCalledWith(
      expect.stringContaining('「在 Tavik 裡改的」的檔案在 Tavik 以外被改過'),
      'info',
      {
        durationMs: expect.any(Number),
      },
    );
  });

  it('is noticed only once: the text this program wrote is what the next write checks against', async () => {
    const { fs, adapter, toast } = await loaded();
    await adapter.saveCards([testCard('a', '第一次')], []);
    await adapter.saveCards([testCard('a', '第二次')], []);
    const kept = fs.list(`${DATA}/.versions/a`).map((name) => fs.read(`${DATA}/.versions/a/${name}`));
    expect(kept).toEqual([buildCardFile(testCard('a', '# 原本的標題'))]);
    expect(toast).not.toHaveBeenCalled();
  });

  it('is kept before a delete too', async () => {
    const { fs, adapter, toast } = await loaded();
    fs.put(CARD, OUTSIDE_TEXT);
    await adapter.saveCards([], ['a']);
    expect(fs.read(CARD)).toBeUndefined();
    expect(fs.list(`${DATA}/.versions/a`).map((name) => fs.read(`${DATA}/.versions/a/${name}`))).toContain(
      OUTSIDE_TEXT,
    );
    expect(toast).toHaveBeenCalledWith(expect.stringContaining('「原本的標題」'), 'info', expect.anything());
  });

  it('is left as it is, and the save fails, when it cannot be kept', async () => {
    const { fs, adapter, toast } = await loaded();
    fs.put(CARD, OUTSIDE_TEXT);
    fs.failOn('copyFile', () => true, { message: 'disk full' });
    await expect(adapter.saveCards([testCard('a', '# 在 Tavik 裡改的')], [])).rejects.toThrow(
      /在 Tavik 以外被改過,那份內容沒能另存\(disk full\)/,
    );
    expect(fs.read(CARD)).toBe(OUTSIDE_TEXT);
    expect(toast).not.toHaveBeenCalled();
  });
});

describe('an index.json changed by another program', () => {
  it('is copied beside it, whole, before the board is written, and the user is told where', async () => {
    const { fs, adapter, toast } = await loaded();
    const outside = JSON.stringify({ schemaVersion: 2, placements: [placement(7), { ...placement(8), cardId: 'b' }] });
    fs.put(INDEX, outside);
    await settle(adapter.savePlacements([placement(99)], []));
    const copies = fs.list(DATA).filter((name) => name.startsWith('index.json.outside-'));
    expect(copies).toEqual(['index.json.outside-20250304-050607']);
    expect(fs.read(`${DATA}/${copies[0]}`)).toBe(outside);
    expect(JSON.parse(fs.read(INDEX) ?? '').placements).toEqual([placement(99)]);
    expect(toast).toHaveBeenCalledWith(expect.stringContaining('index.json.outside-20250304-050607'), 'info', {
      durationMs: expect.any(Number),
    });
    // A second change within the same second gets a name of its own.
    fs.put(INDEX, '{"schemaVersion":2}');
    await settle(adapter.savePlacements([placement(100)], []));
    expect(fs.read(`${DATA}/index.json.outside-20250304-050607-2`)).toBe('{"schemaVersion":2}');
  });

  it('is not copied when only this program wrote it', async () => {
    const { fs, adapter, toast } = await loaded();
    await settle(adapter.savePlacements([placement(5)], []));
    await settle(adapter.savePlacements([placement(6)], []));
    expect(fs.list(DATA).filter((name) => name.startsWith('index.json.outside-'))).toEqual([]);
    expect(toast).not.toHaveBeenCalled();
  });
});
