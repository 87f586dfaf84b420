import { create } from 'zustand';

const STORAGE_KEY = 'vellora.registeredTags';

export interface TagState {
  /** Tag names that exist even when no card carries them; digit-only names count as tags only here. */
  readonly registeredTags: ReadonlySet<string>;
}

function load(): Set<string> {
  try {
    const raw = globalThis.localStorage?.getItem(STORAGE_KEY);
    const parsed: unknown = raw ? JSON.parse(raw) : null;
    if (!Array.isArray(parsed)) return new Set();
    return new Set(parsed.filter((v): v is string => typeof v === 'string'));
  } catch {
    return new Set();
  }
}

export const useTagStore = create<TagState>()(() => ({ registeredTags: load() }));

/** Saves first, then publishes; a refused save still changes the registry in memory. */
function commit(next: Set<string>): void {
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify([...next]));
  } catch (err) {
    console.error('[tagStore] persist 失敗', err);
  }
  useTagStore.setState({ registeredTags: next });
}

export function registerTag(name: string): void {
  const current = useTagStore.getState().registeredTags;
  if (current.has(name)) return;
  commit(new Set(current).add(name));
}

export function unregisterTag(name: string): void {
  const current = useTagStore.getState().registeredTags;
  if (!current.has(name)) return;
  const next = new Set(current);
  next.delete(name);
  commit(next);
}

export function renameTag(oldName: string, newName: string): void {
  if (oldName === newName) return;
  const next = new Set(useTagStore.getState().registeredTags);
  next.delete(oldName);
  next.add(newName);
  commit(next);
}
