import type { LoadedBox, StorageAdapter } from '../../persistence';
import { useCardStore, useLinkStore, useSectionStore, type Card } from '../../store';
import { consumeInlineTags } from '../../tag';
import { installCameraMemory, restoreOrFitCamera } from './cameraMemory';
import { generateWelcomeData } from './welcomeData';

export interface StartupDeps {
  /** The page's first data access: it resolves the data folder and reads the index and the cache. */
  loadEmbeddingCache: () => Promise<void>;
  getAdapter: () => Promise<StorageAdapter>;
  isDesktop: () => boolean;
  writeStartupLog: (line: string) => Promise<void>;
  removeLegacySnapshots: () => Promise<boolean>;
  startAutosave: () => void;
  /** Called once the start's own writes (welcome cards, start-up log line, old snapshots) have settled. */
  onStartupWritten?: () => void;
}

/** Inline tags move into the card's tags in the store only; the file keeps them until the card changes. */
export function migrateInlineTags(cards: readonly Card[]): Card[] {
  return cards.map((card) => {
    const { md, tags } = consumeInlineTags(card.md);
    if (tags.length === 0) return card;
    const old = Array.isArray(card.metadata.tags) ? card.metadata.tags.filter((t) => typeof t === 'string') : [];
    return { ...card, md, metadata: { ...card.metadata, tags: [...new Set([...old, ...tags])] } };
  });
}

function isFirstStart(box: LoadedBox): boolean {
  return box.cards.length === 0 && box.hadIndexFile !== true && !((box.readFailures ?? 0) > 0);
}

async function seedWelcome(adapter: StorageAdapter): Promise<LoadedBox> {
  const welcome = generateWelcomeData();
  await adapter.saveCards(welcome.cards, []);
  await adapter.savePlacements(welcome.placements, []);
  await adapter.saveLinks(welcome.links, []);
  return { ...welcome, sections: [] };
}

function fillStores(box: LoadedBox): void {
  useCardStore.getState().hydrate(migrateInlineTags(box.cards), box.placements);
  useLinkStore.getState().hydrate(box.links);
  useSectionStore.getState().hydrate(box.sections ?? []);
}

const ms = (value: number) => Math.round(value);

/** The start, memoised: a second call shares the running or finished one; a failed one may be retried. */
export function createInitApp(deps: StartupDeps) {
  let started: Promise<void> | null = null;
  let cameraMemoryInstalled = false;

  async function run(): Promise<void> {
    const t0 = performance.now();
    await deps.loadEmbeddingCache();
    const t1 = performance.now();
    const adapter = await deps.getAdapter();
    let box = await adapter.loadAll();
    const t2 = performance.now();
    if (isFirstStart(box)) box = await seedWelcome(adapter);
    fillStores(box);
    restoreOrFitCamera();
    if (!cameraMemoryInstalled) {
      installCameraMemory();
      cameraMemoryInstalled = true;
    }
    const t3 = performance.now();
    const line =
      `[startup] cards=${useCardStore.getState().cards.size} embedCache=${ms(t1 - t0)}ms ` +
      `load=${ms(t2 - t1)}ms hydrate=${ms(t3 - t2)}ms total=${ms(t3 - t0)}ms`;
    console.info(line);
    const writes: Promise<unknown>[] = [];
    if (deps.isDesktop()) {
      writes.push(deps.writeStartupLog(`${new Date().toISOString()} ${line}\n`).catch(() => {}));
      writes.push(
        deps
          .removeLegacySnapshots()
          .then((removed) => removed && console.info('[startup] 清掉舊版的 vellora/snapshots/'))
          .catch((error: unknown) => console.warn('[startup] 清舊版快照資料夾失敗', error)),
      );
    }
    void Promise.all(writes).then(() => deps.onStartupWritten?.());
    deps.startAutosave();
  }

  return function initApp(): Promise<void> {
    started ??= run().catch((error: unknown) => {
      started = null;
      throw error;
    });
    return started;
  };
}
