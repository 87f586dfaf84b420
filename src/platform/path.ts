// Folders the host's path service names.
import { invoke } from './bridge';

/** The user's home folder. */
export function homeDir(): Promise<string> {
  return invoke<string>('path.resolve_directory', { directory: 'home' });
}

/** The application's own data folder, where earlier versions kept the data folder. */
export function appDataDir(): Promise<string> {
  return invoke<string>('path.resolve_directory', { directory: 'appData' });
}
