// The user's choice of AI engine and the endpoint's connection settings. Four fields live in local
// storage; the endpoint key lives in memory and in the desktop's protected key store, never in
// local storage (in a plain browser it lives in memory only, for the life of the page).
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { isDesktopHost, deleteEndpointKey, readEndpointKey, storeEndpointKey } from '../platform';
import { asError } from './aiErrors';

export type AiProvider = 'claude-cli' | 'codex-cli' | 'openai';

export interface AiSettings {
  provider: AiProvider;
  codexModel: string;
  openaiBaseUrl: string;
  openaiApiKey: string;
  openaiModel: string;
}

export interface AiSettingsState extends AiSettings {
  /** Why the key could not be read or kept in the protected store, for the settings page; else null. */
  keyStoreError: string | null;
  update(patch: Partial<AiSettings>): void;
}

export const DEFAULT_OPENAI_BASE_URL = 'https://api.openai.com/v1';
export const AI_SETTINGS_KEY = 'vellora.aiSettings';

type StoredFields = Omit<AiSettings, 'openaiApiKey'>;

const DEFAULT_STORED: StoredFields = {
  provider: 'claude-cli',
  codexModel: '',
  openaiBaseUrl: DEFAULT_OPENAI_BASE_URL,
  openaiModel: '',
};

export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface EndpointKeyStore {
  read(): Promise<string | null>;
  store(key: string): Promise<void>;
  remove(): Promise<void>;
}

interface StoredRecord {
  fields: StoredFields;
  /** A key left in the record by an older version, to be moved to the protected store. */
  oldKey: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function parseJson(raw: string | null): unknown {
  try {
    return raw ? JSON.parse(raw) : null;
  } catch {
    return null;
  }
}

export function parseSettingsRecord(raw: string | null): StoredRecord {
  const parsed = parseJson(raw);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    return { fields: { ...DEFAULT_STORED }, oldKey: '' };
  }
  const record = parsed as Record<string, unknown>;
  const provider = record.provider === 'openai' || record.provider === 'codex-cli' ? record.provider : 'claude-cli';
  const base = text(record.openaiBaseUrl);
  return {
    fields: {
      provider,
      codexModel: text(record.codexModel),
      openaiBaseUrl: base.trim() === '' ? DEFAULT_OPENAI_BASE_URL : base,
      openaiModel: text(record.openaiModel),
    },
    oldKey: text(record.openaiApiKey),
  };
}

function readRecord(storage: SettingsStorage | undefined): string | null {
  try {
    return storage?.getItem(AI_SETTINGS_KEY) ?? null;
  } catch {
    return null;
  }
}

export interface AiSettingsDeps {
  storage: SettingsStorage | undefined;
  /** The protected key store, or null where there is none (a plain browser). */
  keys: EndpointKeyStore | null;
}

export type AiSettingsStore = UseBoundStore<StoreApi<AiSettingsState>> & {
  /** Resolves once the start-up key read and every key write asked for so far have finished. */
  keyWritesSettled(): Promise<void>;
};

export function createAiSettingsStore({ storage, keys }: AiSettingsDeps): AiSettingsStore {
  const initial = parseSettingsRecord(readRecord(storage));
  // Kept in the record until the protected store holds a key, so a failed move loses nothing.
  let oldKeyInRecord = initial.oldKey !== '' && keys !== null ? initial.oldKey : '';
  let keyTyped = false;

  const writeRecord = (state: AiSettings) => {
    const { provider, codexModel, openaiBaseUrl, openaiModel } = state;
    const record: Record<string, string> = { provider, codexModel, openaiBaseUrl, openaiModel };
    if (oldKeyInRecord !== '') record.openaiApiKey = oldKeyInRecord;
    try {
      storage?.setItem(AI_SETTINGS_KEY, JSON.stringify(record));
    } catch {
      // The change stays in memory until the page closes.
    }
  };

  const store = create<AiSettingsState>()((set, get) => ({
    ...initial.fields,
    openaiApiKey: initial.oldKey,
    keyStoreError: null,
    update(patch) {
      set(patch);
      writeRecord(get());
      if (patch.openaiApiKey !== undefined) {
        keyTyped = true;
        queueKeyWrite(patch.openaiApiKey);
      }
    },
  }));

  // Key writes run one at a time; while one runs only the newest wanted value is kept, so the last
  // keystroke is what the store ends up holding.
  let wanted: string | null = null;
  let chain: Promise<void> = Promise.resolve();
  let draining = false;

  const writeKey = async (key: string) => {
    if (!keys) return;
    try {
      if (key === '') await keys.remove();
      else await keys.store(key);
      store.setState({ keyStoreError: null });
      if (oldKeyInRecord !== '') {
        oldKeyInRecord = '';
        writeRecord(store.getState());
      }
    } catch (error) {
      store.setState({ keyStoreError: asError(error).message });
    }
  };

  const drain = async () => {
    while (wanted !== null) {
      const key = wanted;
      wanted = null;
      await writeKey(key);
    }
    draining = false;
  };

  function queueKeyWrite(key: string) {
    if (!keys) return;
    wanted = key;
    if (!draining) {
      draining = true;
      chain = chain.then(drain);
    }
  }

  if (initial.oldKey !== '') {
    if (keys) queueKeyWrite(initial.oldKey);
    else writeRecord(store.getState());
  } else if (keys) {
    chain = keys.read().then(
      (key) => {
        if (!keyTyped && key) store.setState({ openaiApiKey: key });
      },
      (error: unknown) => {
        if (!keyTyped) store.setState({ keyStoreError: asError(error).message });
      },
    );
  }

  return Object.assign(store, {
    keyWritesSettled: async () => {
      // A write queued while waiting extends the chain: wait until it stops moving.
      let seen: Promise<void> | null = null;
      while (seen !== chain) {
        seen = chain;
        await seen;
      }
    },
  });
}

const hostKeys: EndpointKeyStore = { read: readEndpointKey, store: storeEndpointKey, remove: deleteEndpointKey };

function pageStorage(): SettingsStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export const useAiSettings = createAiSettingsStore({
  storage: pageStorage(),
  keys: isDesktopHost() ? hostKeys : null,
});

/** A plain copy of the settings as they stand now; every AI request reads them when it starts. */
export function getAiSettings(): AiSettings {
  const { provider, codexModel, openaiBaseUrl, openaiApiKey, openaiModel } = useAiSettings.getState();
  return { provider, codexModel, openaiBaseUrl, openaiApiKey, openaiModel };
}
