import { useEffect, useState, type ReactNode } from 'react';
import { InitErrorScreen, LoadingScreen } from './StartupScreens';
import { messageOf } from '../../persistence';

export interface StartupGateProps {
  initApp: () => Promise<void>;
  getDataDir: () => Promise<string>;
  brand?: ReactNode;
  /** The board and its panels, shown once the start has finished. */
  children: ReactNode;
}

/** Runs the start, shows the loading screen until it ends, or the failure screen with a retry. */
export function StartupGate({ initApp, getDataDir, brand, children }: StartupGateProps) {
  const [ready, setReady] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let live = true;
    initApp().then(
      () => live && setReady(true),
      (failure: unknown) => {
        if (!live) return;
        console.error('[startup] initApp 失敗', failure);
        setError(messageOf(failure));
      },
    );
    return () => {
      live = false;
    };
  }, [initApp, attempt]);

  if (error !== null) {
    const retry = () => {
      setError(null);
      setAttempt((n) => n + 1);
    };
    return <InitErrorScreen message={error} onRetry={retry} getDataDir={getDataDir} brand={brand} />;
  }
  if (!ready) return <LoadingScreen brand={brand} />;
  return <>{children}</>;
}
