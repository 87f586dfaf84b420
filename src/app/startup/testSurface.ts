import { isTestBuildOfHost } from '../../platform/testBuild';
import { useCardStore } from '../../store/cardStore';
import { writeAndSyncWikilinks } from '../../store/writePath';

export interface TestSurface {
  cardIds(): string[];
  editCard(id: string, md: string): void;
  moveCard(id: string, x: number, y: number): void;
}

/**
 * Lets the desktop end-to-end tests and benchmarks edit and move cards through the page's own write path, as the editor
 * does. Installed only under the host's test build.
 */
export function installTestSurface(): void {
  if (!isTestBuildOfHost()) return;
  const surface: TestSurface = {
    cardIds: () => [...useCardStore.getState().cards.keys()],
    editCard: (id, md) => writeAndSyncWikilinks(id, md),
    moveCard: (id, x, y) => useCardStore.getState().movePlacement(id, x, y),
  };
  (globalThis as { __tavikTest?: TestSurface }).__tavikTest = surface;
}
