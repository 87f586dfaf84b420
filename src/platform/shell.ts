// Hands links and folders to the desktop's default handler. The host admits only http, https,
// mailto and tel links, the data folder and the folder of the latest folder export.
import { invoke } from './bridge';

export async function openUrl(url: string): Promise<void> {
  await invoke('shell.open', { path: url });
}

/** Opens the folder in the system's file manager. */
export async function openFolder(path: string): Promise<void> {
  await invoke('shell.open', { path });
}
