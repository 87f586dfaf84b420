// The page's wiring in one place, made once before the first render and read top to bottom: the stores,
// persistence, search, the board, and in the test page's build the test surface. Every part answers its
// undoing, so a test can take the page down again.
import { provideBoardPointMapping, provideCardSearch } from '../editorServices';
import { installTooltips } from '../ui';
import { appToast } from '../../lib';
import {
  flushEmbeddingsNow,
  flushIndexNow,
  flushNow,
  getStorageAdapter,
  removeLegacySnapshots,
  startAutosave,
  stopAutosave,
  writeStartupLog,
} from '../../persistence';
import { drawsBackdropBlur, isDesktopHost, isTestBuildOfHost, destroyWindow, onCloseRequested } from '../../platform';
import { followCardsForFulltext, followCardsForEmbeddings, loadEmbeddingCache } from '../../search';
import { installAccent, flushActiveEditor, installTheme, installSourcePaneHeight } from '../../session';
import { followPlacements } from '../../store';
import { installCloseGuard } from './closeGuard';
import { createInitApp } from './initApp';

export interface StartedPage {
  /** Loads the box; callers share the running or finished start, and a failed one may be retried. */
  readonly initApp: () => Promise<void>;
  /** Undoes the wiring, last part first. */
  readonly stop: () => void;
}

function markHost(): void {
  const mode = isDesktopHost() ? 'desktop' : 'browser';
  document.documentElement.dataset.host = mode;
  document.documentElement.classList.toggle('vellora-no-blur', !drawsBackdropBlur());
  console.info(mode === 'desktop' ? '[startup] 桌面版啟動' : '[startup] 瀏覽器版啟動:資料只存在記憶體中');
}

function installAppCloseGuard(): () => void {
  return installCloseGuard({
    isDesktop: isDesktopHost,
    onCloseRequested,
    destroyWindow,
    flushActiveEditor,
    flushNow,
    flushIndexNow,
    flushEmbeddingsNow,
    toast: appToast,
  });
}

/** Only the test page's build holds the surface: the release build drops this import altogether. */
function loadTestSurface(startupWrites: Promise<void>): () => void {
  let uninstall: (() => void) | null = null;
  let stopped = false;
  void import('./testSurface').then(({ installTestSurface }) => {
    if (!stopped) uninstall = installTestSurface(() => startupWrites);
  });
  return () => {
    stopped = true;
    uninstall?.();
  };
}

export function startPage(): StartedPage {
  const stops: (() => void)[] = [];
  markHost();

  // Stores: the theme before the first render, so the page never shows the other theme for a frame; the spatial
  // index follows the placements from before the load, so the load builds it.
  stops.push(installTheme(), installAccent());
  installSourcePaneHeight();
  stops.push(followPlacements());

  // Persistence: the start loads the box, then autosave follows the stores; closing the window writes it all.
  let startupWritten = () => {};
  const startupWrites = new Promise<void>((resolve) => (startupWritten = resolve));
  const initApp = createInitApp({
    loadEmbeddingCache,
    getAdapter: getStorageAdapter,
    isDesktop: isDesktopHost,
    writeStartupLog,
    removeLegacySnapshots,
    startAutosave,
    onStartupWritten: () => startupWritten(),
  });
  stops.push(stopAutosave, installAppCloseGuard());

  // Search: both indexes follow the cards from before the load, and the editor's reference menu uses the full-text one.
  stops.push(followCardsForFulltext(), followCardsForEmbeddings(), provideCardSearch());

  // The board.
  stops.push(provideBoardPointMapping());
  if (isDesktopHost()) stops.push(installTooltips());

  // The test surface, under the host's test build (or a browser test that stands in for it).
  if (__TEST_PAGE__ && isTestBuildOfHost()) stops.push(loadTestSurface(startupWrites));

  return {
    initApp,
    stop: () => {
      for (const stop of stops.reverse()) stop();
    },
  };
}
