// A colour-scheme and forced-colour system that tests can switch, in place of the web view's media queries.
import { vi } from 'vitest';

export interface FakeSystem {
  dark: boolean;
  forced: boolean;
  /** Changes the system and tells the queries' listeners, as the web view does. */
  set(change: Partial<Pick<FakeSystem, 'dark' | 'forced'>>): void;
}

export function installFakeSystem(initial: { dark?: boolean; forced?: boolean } = {}): FakeSystem {
  const listeners = new Map<string, Set<() => void>>();
  const system: FakeSystem = {
    dark: initial.dark ?? false,
    forced: initial.forced ?? false,
    set(change) {
      for (const [key, value] of Object.entries(change) as ['dark' | 'forced', boolean][]) {
        if (system[key] === value) continue;
        system[key] = value;
        const query = key === 'dark' ? '(prefers-color-scheme: dark)' : '(forced-colors: active)';
        listeners.get(query)?.forEach((listener) => listener());
      }
    },
  };
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query === '(prefers-color-scheme: dark)'
        ? system.dark
        : query === '(forced-colors: active)' && system.forced;
    },
    addEventListener: (_: string, listener: () => void) => {
      if (!listeners.has(query)) listeners.set(query, new Set());
      listeners.get(query)!.add(listener);
    },
    removeEventListener: (_: string, listener: () => void) => listeners.get(query)?.delete(listener),
  }));
  return system;
}
