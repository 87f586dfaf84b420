import { isTestBuildOfHost } from '../../platform/testBuild';
import { useCardStore } from '../../store/cardStore';
import { writeAndSyncWikilinks } from '../../store/writePath';

export interface TestSurface {
  cardIds(): string[];
  editCard(id: string, md: string): void;
  moveCard(id: string, x: number, y: number): void;
  /** Resolves once the start has finished writing to the data folder. */
  startupWritten(): Promise<void>;
}

/**
 * Lets the desktop end-to-end tests and benchmarks edit and move cards through the page's own write path, as the editor
 * does. Installed only under the host's test build.
 */
export function installTestSurface(startupWritten: () => Promise<void>): void {
  if (!isTestBuildOfHost()) return;
  const surface: TestSurface = {
    cardIds: () => [...useCardStore.getState().cards.keys()],
    editCard: (id, md) => writeAndSyncWikilinks(id, md),
    moveCard: (id, x, y) => useCardStore.getState().movePlacement(id, x, y),
    startupWritten,
  };
  (globalThis as { __tavikTest?: TestSurface }).__tavikTest = surface;
}
