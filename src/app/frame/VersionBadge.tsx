import { useEffect, useState } from 'react';
import { getVersion, isDesktopHost } from '../../platform';
import { version as packageVersion } from '../../../package.json';
import './frame.css';

export function VersionBadge() {
  const [version, setVersion] = useState(packageVersion);
  useEffect(() => {
    if (!isDesktopHost()) return;
    let live = true;
    getVersion().then(
      (v) => {
        if (live && typeof v === 'string' && v !== '') setVersion(v);
      },
      // The package version stays when the host cannot tell its own.
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <div className="vellora-version" aria-label={`版本 ${version}`}>
      v{version}
    </div>
  );
}
