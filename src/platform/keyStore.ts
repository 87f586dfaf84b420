// The AI endpoint key in the desktop's protected store (the user's keyring); it never goes to
// local storage. Without such a store each call rejects with a text the page can show.
import { invoke } from './bridge';

/** The stored key, or null when none is stored. */
export function readEndpointKey(): Promise<string | null> {
  return invoke<string | null>('read_endpoint_key');
}

/** Stores a non-empty key, replacing any stored one. */
export async function storeEndpointKey(key: string): Promise<void> {
  await invoke('store_endpoint_key', { key });
}

/** Removes the stored key; fine when none is stored. */
export async function deleteEndpointKey(): Promise<void> {
  await invoke('delete_endpoint_key');
}
