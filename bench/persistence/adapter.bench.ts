// Data-folder benchmark in process, over an in-memory file system holding 5,000 generated cards.
// Run: npx vitest bench --run bench/persistence
// Reports the time to load the box (index and card files through the storage adapter) and, after
// the run, the bytes that autosave writes for one moved card and for one edited card, and the time that
// flush takes. BENCH_CARDS=N sets the box's size.
import { bench, describe } from 'vitest';
import { createAutosave, type BoxSnapshot } from '../../src/persistence/autosave';
import { buildCardFile } from '../../src/persistence/cardFile';
import { createFileStore } from '../../src/persistence/fsAdapter';
import { joinPath } from '../../src/persistence/paths';
import { MemoryFileSystem } from '../../src/persistence/testing/memoryFileSystem';
import { createWriteBarrier } from '../../src/persistence/writeBarrier';
import type { Card, Placement } from '../../src/store/types';

const COUNT = Number(process.env.BENCH_CARDS ?? 5_000);
const BASE = '/bench/Tavik';
const DATA = `${BASE}/vellora`;

const idOf = (i: number) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;

function generatedBox(): MemoryFileSystem {
  const fs = new MemoryFileSystem();
  const placements: Placement[] = [];
  for (let i = 0; i < COUNT; i++) {
    const id = idOf(i);
    const md = `# 卡片 ${i}\n- 第一點 ${'內容'.repeat(20)}\n- 第二點 #tag${i % 50}\n\n一段較長的說明文字,${'測試'.repeat(60)}`;
    const card: Card = {
      id,
      md,
      metadata: { tags: [`t${i % 30}`] },
      createdAt: 1_700_000_000_000,
      updatedAt: 1_700_000_000_000 + i,
    };
    fs.put(`${DATA}/cards/${id}.md`, buildCardFile(card));
    placements.push({ cardId: id, x: (i % 100) * 520, y: Math.floor(i / 100) * 360, width: 480, height: 320 });
  }
  const links = Array.from({ length: COUNT - 1 }, (_, i) => ({
    id: `link-${i}`,
    fromId: idOf(i),
    toId: idOf(i + 1),
    type: 'manual',
    createdAt: 1_700_000_000_000,
  }));
  fs.put(
    `${DATA}/index.json`,
    JSON.stringify({ schemaVersion: 2, appVersion: '0.1.0', placements, links, sections: [] }),
  );
  return fs;
}

function fileStore(fs: MemoryFileSystem) {
  return createFileStore({
    fs,
    path: async (rel) => joinPath(BASE, rel),
    appVersion: async () => '0.1.0',
    openFolder: async () => {},
    toast: () => {},
    barrier: createWriteBarrier(),
  });
}

/** Bytes autosave writes for one change, by file, and the time of that flush. */
async function bytesForChange(change: (box: BoxSnapshot) => BoxSnapshot): Promise<string> {
  const fs = generatedBox();
  const { adapter } = fileStore(fs);
  const loaded = await adapter.loadAll();
  let state: BoxSnapshot = {
    cards: new Map(loaded.cards.map((c) => [c.id, c])),
    placements: new Map(loaded.placements.map((p) => [p.cardId, p])),
    links: new Map(loaded.links.map((l) => [l.id, l])),
    sections: new Map(),
  };
  const autosave = createAutosave({
    snapshot: () => state,
    subscribe: () => () => {},
    getAdapter: async () => adapter,
    toast: () => {},
    stickyToast: () => () => {},
    onWriteFailure: () => {},
    barrier: createWriteBarrier(),
  });
  autosave.start();
  fs.writes.length = 0;
  state = change(state);
  const started = performance.now();
  await autosave.flushNow();
  const ms = performance.now() - started;
  const written = fs.writes.filter((w) => w.op === 'writeTextFile');
  const total = written.reduce((sum, w) => sum + w.bytes, 0);
  return `${total} bytes in ${written.map((w) => w.path.slice(DATA.length + 1)).join(', ')}, ${ms.toFixed(1)} ms`;
}

describe(`data folder of ${COUNT} cards`, () => {
  const fs = generatedBox();

  bench(
    'loadAll',
    async () => {
      await fileStore(fs).adapter.loadAll();
    },
    { iterations: 10, warmupIterations: 2 },
  );
});

const movedId = idOf(1234);
const figures = [
  `move one card: ${await bytesForChange((box) => ({
    ...box,
    placements: new Map(box.placements).set(movedId, { ...box.placements.get(movedId)!, x: 1 }),
  }))}`,
  `edit one card: ${await bytesForChange((box) => ({
    ...box,
    cards: new Map(box.cards).set(movedId, { ...box.cards.get(movedId)!, md: 'edited', updatedAt: Date.now() }),
  }))}`,
];
process.stdout.write(`${figures.join('\n')}\n`);
