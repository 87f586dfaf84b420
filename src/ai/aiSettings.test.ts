import { describe, expect, it } from 'vitest';
import {
  AI_SETTINGS_KEY,
  DEFAULT_OPENAI_BASE_URL,
  createAiSettingsStore,
  type EndpointKeyStore,
  type SettingsStorage,
} from './aiSettings';

function memoryStorage(record?: string): SettingsStorage & { record(): Record<string, unknown> | null } {
  const items = new Map<string, string>(record === undefined ? [] : [[AI_SETTINGS_KEY, record]]);
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    record: () => {
      const raw = items.get(AI_SETTINGS_KEY);
      return raw === undefined ? null : (JSON.parse(raw) as Record<string, unknown>);
    },
  };
}

/** A keyring whose calls wait until released, to see what overlaps and in which order. */
function fakeKeyring(initial: string | null = null) {
  let stored = initial;
  const calls: string[] = [];
  const gates: Array<() => void> = [];
  let failWith: string | null = null;
  const step = async (name: string, apply: () => void) => {
    calls.push(name);
    await new Promise<void>((resolve) => gates.push(resolve));
    if (failWith !== null) throw new Error(failWith);
    apply();
  };
  const keys: EndpointKeyStore = {
    read: async () => {
      await step('read', () => {});
      return stored;
    },
    store: (key) => step(`store ${key}`, () => (stored = key)),
    remove: () => step('delete', () => (stored = null)),
  };
  return {
    keys,
    calls,
    stored: () => stored,
    fail: (text: string | null) => (failWith = text),
    releaseAll: async () => {
      for (let i = 0; i < 50; i += 1) {
        gates.splice(0).forEach((release) => release());
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    },
  };
}

const DEFAULTS = { provider: 'claude-cli', codexModel: '', openaiBaseUrl: DEFAULT_OPENAI_BASE_URL, openaiModel: '' };

describe('loading the settings record', () => {
  it.each([
    ['no record', undefined, DEFAULTS],
    ['not JSON', '{provider:', DEFAULTS],
    ['JSON that is no object', '["openai"]', DEFAULTS],
    [
      'another provider keeps the other fields',
      '{"provider":"gemini","codexModel":"o4","openaiModel":"m"}',
      { ...DEFAULTS, codexModel: 'o4', openaiModel: 'm' },
    ],
    [
      'a blank base address and fields of the wrong type',
      '{"provider":"openai","openaiBaseUrl":"   ","codexModel":3,"openaiModel":null}',
      { ...DEFAULTS, provider: 'openai' },
    ],
    [
      'a base address kept as typed',
      '{"provider":"codex-cli","openaiBaseUrl":" http://127.0.0.1:11434/v1/ "}',
      { ...DEFAULTS, provider: 'codex-cli', openaiBaseUrl: ' http://127.0.0.1:11434/v1/ ' },
    ],
  ])('%s', (_name, record, expected) => {
    const store = createAiSettingsStore({ storage: memoryStorage(record), keys: null });
    expect(store.getState()).toMatchObject({ ...expected, openaiApiKey: '' });
  });

  it('moves a key out of an older record only once the keyring holds it', async () => {
    const storage = memoryStorage('{"provider":"openai","openaiModel":"m","openaiApiKey":"sk-old"}');
    const ring = fakeKeyring('sk-stale');
    ring.fail('no Secret Service');
    const store = createAiSettingsStore({ storage, keys: ring.keys });
    expect(store.getState().openaiApiKey).toBe('sk-old');

    await ring.releaseAll();
    expect(store.getState().keyStoreError).toBe('no Secret Service');
    // The record keeps the key until the keyring holds it.
    expect(storage.record()).toEqual({ provider: 'openai', openaiModel: 'm', openaiApiKey: 'sk-old' });

    store.getState().update({ openaiModel: 'm2' });
    expect(storage.record()).toEqual({
      provider: 'openai',
      codexModel: '',
      openaiBaseUrl: DEFAULT_OPENAI_BASE_URL,
      openaiModel: 'm2',
      openaiApiKey: 'sk-old',
    });

    ring.fail(null);
    store.getState().update({ openaiApiKey: 'sk-old' });
    await ring.releaseAll();
    expect(ring.stored()).toBe('sk-old');
    expect(storage.record()).toEqual({
      provider: 'openai',
      codexModel: '',
      openaiBaseUrl: DEFAULT_OPENAI_BASE_URL,
      openaiModel: 'm2',
    });
    expect(store.getState().keyStoreError).toBeNull();
    expect(ring.calls).not.toContain('read');
  });

  it('takes an older record key into memory only where there is no keyring', () => {
    const storage = memoryStorage('{"provider":"openai","openaiApiKey":"sk-old"}');
    const store = createAiSettingsStore({ storage, keys: null });
    expect(store.getState().openaiApiKey).toBe('sk-old');
    expect(storage.record()).not.toHaveProperty('openaiApiKey');
  });
});

describe('the endpoint key', () => {
  it('reads the stored key at start', async () => {
    const ring = fakeKeyring('sk-ring');
    const store = createAiSettingsStore({ storage: memoryStorage(), keys: ring.keys });
    await ring.releaseAll();
    expect(store.getState().openaiApiKey).toBe('sk-ring');
  });

  it('ignores the start-up read once the user has typed a key', async () => {
    const ring = fakeKeyring('sk-ring');
    const store = createAiSettingsStore({ storage: memoryStorage(), keys: ring.keys });
    store.getState().update({ openaiApiKey: 's' });
    await ring.releaseAll();
    expect(store.getState().openaiApiKey).toBe('s');
    expect(ring.stored()).toBe('s');
  });

  it('writes one keystroke at a time and ends with the last value, never in local storage', async () => {
    const storage = memoryStorage();
    const ring = fakeKeyring();
    const store = createAiSettingsStore({ storage, keys: ring.keys });
    await ring.releaseAll();
    store.getState().update({ openaiApiKey: 's' });
    await new Promise((resolve) => setTimeout(resolve, 0));
    for (const typed of ['sk', 'sk-', 'sk-1', '']) store.getState().update({ openaiApiKey: typed });
    store.getState().update({ openaiApiKey: 'sk-2' });
    await ring.releaseAll();
    await store.keyWritesSettled();
    // The first write runs alone; what is typed meanwhile collapses into the newest value.
    expect(ring.calls).toEqual(['read', 'store s', 'store sk-2']);
    expect(ring.stored()).toBe('sk-2');
    expect(JSON.stringify(storage.record())).not.toContain('sk-');
  });

  it('deletes the stored key when the field is cleared, and keeps a failure text for the settings page', async () => {
    const ring = fakeKeyring('sk-ring');
    const store = createAiSettingsStore({ storage: memoryStorage(), keys: ring.keys });
    await ring.releaseAll();
    store.getState().update({ openaiApiKey: '' });
    await ring.releaseAll();
    expect(ring.stored()).toBeNull();

    ring.fail('Cannot create an item in a locked collection');
    store.getState().update({ openaiApiKey: 'sk-new' });
    await ring.releaseAll();
    expect(store.getState()).toMatchObject({
      openaiApiKey: 'sk-new',
      keyStoreError: 'Cannot create an item in a locked collection',
    });
  });
});
