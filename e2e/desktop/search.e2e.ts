// Semantic search in the real program: the first switch to 語意 downloads the model from a hub on this
// machine and fills embeddings.json; after a restart with the hub gone, the model comes from the cache.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { MODEL_ID } from '../../src/search/messages';
import { startFakeHub } from '../../src/search/testing/fakeHub';
import { waitFor, type Profile, type RunningProgram } from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();

const embeddingsFile = (profile: Profile) => join(profile.home, 'Tavik', 'vellora', 'embeddings.json');

async function storedRows(profile: Profile): Promise<{ cardId: string; vecB64: string }[]> {
  try {
    return JSON.parse(await readFile(embeddingsFile(profile), 'utf8')).embeddings ?? [];
  } catch {
    return [];
  }
}

async function start(profile: Profile | undefined, hub: string): Promise<RunningProgram> {
  const program = await suite.start({ profile });
  // The board, search bar included, replaces the loading screen on a render after the start's writes.
  await waitFor(
    () => program.evaluate<boolean>(`return document.querySelector('.vellora-searchbar input') !== null;`),
    (shown) => shown,
  );
  await program.evaluate(`localStorage.setItem('tavik.test.modelHub', ${JSON.stringify(hub)}); return null;`);
  return program;
}

/** Types the query into the search bar, switches to 語意, and answers the badge and the result rows. */
function searchSemantically(program: RunningProgram, query: string) {
  return program.evaluate<null>(`
    const input = document.querySelector('.vellora-searchbar input');
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setValue.call(input, ${JSON.stringify(query)});
    input.dispatchEvent(new Event('input', { bubbles: true }));
    [...document.querySelectorAll('.vellora-search-mode button')].find((b) => b.textContent === '語意').click();
    return null;`);
}

const barState = (program: RunningProgram) =>
  program.evaluate<{ badge: string; rows: number; empty: string }>(`
    return {
      badge: document.querySelector('.vellora-searchbar .badge')?.textContent ?? '',
      rows: document.querySelectorAll('.vellora-search-result').length,
      empty: document.querySelector('.vellora-search-empty')?.textContent ?? '',
    };`);

describe('semantic search in the desktop program', () => {
  // Two starts of the program and two model loads: a busy machine has taken over 60 s, so the deadline only
  // catches a hang.
  it('fills embeddings.json from the first switch to 語意, and after a restart without the hub answers from the cache', async () => {
    const hub = await startFakeHub();
    const first = await start(undefined, hub.url);
    const profile = first.profile;
    try {
      await searchSemantically(first, 'card');
      const ready = await waitFor(
        () => barState(first),
        (state) => state.badge === '語意就緒' && state.rows === 4,
        60_000,
      );
      expect(ready, first.output()).toMatchObject({ badge: '語意就緒', rows: 4 });
      const rows = await waitFor(
        () => storedRows(profile),
        (list) => list.length === 4,
      );
      expect(rows.every((row) => row.vecB64.length === Math.ceil((384 * 4) / 3) * 4)).toBe(true);
      const downloads = hub.requests.filter((path) => !path.startsWith('probe ')).sort();
      expect(downloads).toEqual(
        ['config.json', 'onnx/model_quantized.onnx', 'tokenizer.json', 'tokenizer_config.json'].map(
          (file) => `/${MODEL_ID}/resolve/main/${file}`,
        ),
      );
    } finally {
      await first.stop();
      await hub.close();
    }

    const requestsBefore = hub.requests.length;
    const second = await start(profile, hub.url);
    try {
      await searchSemantically(second, 'board');
      const state = await waitFor(
        () => barState(second),
        (s) => s.badge === '語意就緒' && s.rows === 4,
        60_000,
      );
      expect(state, second.output()).toMatchObject({ badge: '語意就緒', rows: 4 });
      expect(hub.requests.length).toBe(requestsBefore);
    } finally {
      await second.stop();
      await profile.remove();
    }
  }, 180_000);

  it("keeps the embedding worker inside the page's connect-src: a hub the policy does not name gets no request", async () => {
    const hub = await startFakeHub();
    // The test build admits 127.0.0.1 only; the same hub by the name localhost lies outside the policy.
    const program = await start(undefined, hub.url.replace('127.0.0.1', 'localhost'));
    try {
      await searchSemantically(program, 'card');
      const state = await waitFor(
        () => barState(program),
        (s) => s.badge === '模型載入失敗',
      );
      expect(state.badge, program.output()).toBe('模型載入失敗');
      // The web view's bare "Load failed" comes with what the model needs and what went wrong.
      expect(state.empty).toBe(
        '語意模型載入失敗:模型(約 110 MB)在第一次使用時從 localhost:' +
          `${new URL(hub.url).port} 下載,需要網路連線。連不上 localhost:${new URL(hub.url).port}:` +
          '這台電腦沒有網路,或連線被防火牆、代理擋下了(切到「全文」再切回「語意」可重試)',
      );
      expect(hub.requests).toEqual([]);
    } finally {
      await program.stop();
      await program.profile.remove();
      await hub.close();
    }
  });
});
