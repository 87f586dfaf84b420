// The page's start-up and close guard, wired to persistence, the stores and the host window.
import { useEffect, type ReactNode } from 'react';
import {
  flushEmbeddingsNow,
  flushIndexNow,
  flushNow,
  getEffectiveDataDir,
  getStorageAdapter,
  isDesktopHost,
  removeLegacySnapshots,
  startAutosave,
  writeStartupLog,
} from '../../persistence';
import { loadEmbeddingCache } from '../../search/semantic';
import { destroyWindow, onCloseRequested } from '../../platform/window';
import { flushActiveEditor } from '../../session/editingStore';
import { appToast } from '../../lib/notify';
import { installCloseGuard } from './closeGuard';
import { createInitApp } from './initApp';
import { StartupGate } from './StartupGate';
import { installTestSurface } from './testSurface';

export { restoreOrFitCamera, installCameraMemory } from './cameraMemory';
export { generateWelcomeData } from './welcomeData';
export { InitErrorScreen, LoadingScreen, ROOT_ELEMENT_ID } from './StartupScreens';

let startupWritten = () => {};
const startupWrites = new Promise<void>((resolve) => (startupWritten = resolve));

export const initApp = createInitApp({
  loadEmbeddingCache,
  getAdapter: getStorageAdapter,
  isDesktop: isDesktopHost,
  writeStartupLog,
  removeLegacySnapshots,
  startAutosave,
  onStartupWritten: () => startupWritten(),
});

export function installAppCloseGuard(): () => void {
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

/** The root's start: the close guard from the first render, then loading, failure or the board. */
export function AppStart({ brand, children }: { brand?: ReactNode; children: ReactNode }) {
  useEffect(() => {
    installTestSurface(() => startupWrites);
    return installAppCloseGuard();
  }, []);
  return (
    <StartupGate initApp={initApp} getDataDir={getEffectiveDataDir} brand={brand}>
      {children}
    </StartupGate>
  );
}
