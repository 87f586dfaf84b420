// The page's start-up: its wiring, the start that loads the box, and the screens shown until it has.
import type { ReactNode } from 'react';
import { getEffectiveDataDir } from '../../persistence';
import { StartupGate } from './StartupGate';

export { restoreOrFitCamera, installCameraMemory } from './cameraMemory';
export { generateWelcomeData } from './welcomeData';
export { InitErrorScreen, LoadingScreen, ROOT_ELEMENT_ID } from './StartupScreens';
export { startPage, type StartedPage } from './startPage';

/** The root's start: loading or failure screen until `initApp` has run, then the board. */
export function AppStart({
  initApp,
  brand,
  children,
}: {
  initApp: () => Promise<void>;
  brand?: ReactNode;
  children: ReactNode;
}) {
  return (
    <StartupGate initApp={initApp} getDataDir={getEffectiveDataDir} brand={brand}>
      {children}
    </StartupGate>
  );
}
