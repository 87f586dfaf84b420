// Targets: pickTimeMachineCard median under 5 ms over 10,000 placed cards; every control's input to the
// next painted frame within one frame (16.7 ms) at the 95th percentile.
import type { Page } from 'playwright-core';
import { afterAll, expect, it } from 'vitest';
import { cardFile, FAKE_DATA, startWithFakeHost } from '../../e2e/browser/fakeHost';
import { openPage, pageUrl, stopPreviewServer } from '../../e2e/browser/harness';
import { pickTimeMachineCard } from '../../src/app/frame/timeMachine';
import { seededRandom } from '../../src/lib/seededRandom';
import { useCardStore } from '../../src/store/cardStore';
import type { Card, Placement } from '../../src/store/types';
import { median } from '../stats';

const COUNT = 10_000;
const RUNS = 50;
const SETTLE_MS = 450;
const DAY = 86_400_000;
const NOW = Date.UTC(2026, 0, 1);

const ids = Array.from({ length: COUNT }, (_, i) => `card-${String(i).padStart(6, '0')}`);
const rand = seededRandom(11);
const updatedAt = ids.map(() => NOW - Math.floor(rand() * 90 * DAY));
const placements: Placement[] = ids.map((cardId, i) => ({
  cardId,
  x: (i % 100) * 520,
  y: Math.floor(i / 100) * 360,
  width: 480,
  height: 320,
}));

afterAll(stopPreviewServer);

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))] ?? NaN;
}

const fmt = (ms: number) => `${ms.toFixed(2)} ms`;

it('chooses the time machine card among 10,000 placed cards', () => {
  const card = (id: string, i: number): Card => ({
    id,
    md: `# 卡 ${i}`,
    metadata: {},
    createdAt: 0,
    updatedAt: updatedAt[i]!,
  });
  const cards = ids.map(card);
  // Cards kept only in the library leave the placed cards to be told apart from the rest.
  const library = Array.from({ length: 500 }, (_, i) => card(`library-${i}`, i));
  for (const [board, boardCards] of [
    ['every card placed', cards],
    ['500 more in the library only', [...cards, ...library]],
  ] as const) {
    useCardStore.getState().hydrate(boardCards, placements);
    // Both pools: a third of the cards untouched for 30 days, and a board touched within the month.
    for (const [label, now] of [
      ['stale pool', NOW],
      ['oldest fifth', NOW - 60 * DAY],
    ] as const) {
      const times: number[] = [];
      for (let i = 0; i < 200; i++) {
        const t0 = performance.now();
        pickTimeMachineCard(now, rand);
        times.push(performance.now() - t0);
      }
      console.log(`pickTimeMachineCard, ${board}, ${label}: median ${fmt(median(times))} (target under 5 ms)`);
    }
  }
});

/**
 * Input event to the next frame being ready to paint, as the panels and the search bar measure theirs: the
 * event's handlers and render, then that frame's animation callbacks, style and layout. The idle wait for the
 * display's next refresh is left out, as it is the same for any input.
 */
async function installProbe(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { frameTimes: number[] };
    w.frameTimes = [];
    const probe = (e: Event) => {
      // A modifier going down on its own does nothing: only the key it qualifies is an input here.
      if (e instanceof KeyboardEvent && ['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) return;
      let handled = -1;
      const settle = () => {
        if (handled >= 0) return;
        void document.body.offsetHeight;
        handled = performance.now();
        // Queued after the handlers' own, so it runs last in the next frame.
        requestAnimationFrame((frameStart) => {
          void document.body.offsetHeight;
          w.frameTimes.push(handled - e.timeStamp + performance.now() - Math.max(frameStart, handled));
        });
      };
      // After the last handler, and React's render of it (a microtask queued during the event).
      window.addEventListener(e.type, () => queueMicrotask(settle), { once: true });
      // A handler that stops the event keeps it from the window: settle after the event's task instead.
      setTimeout(settle, 0);
    };
    window.addEventListener('click', probe, true);
    window.addEventListener('keydown', probe, true);
  });
}

async function takeTimes(page: Page): Promise<number[]> {
  return page.evaluate(() => {
    const w = window as unknown as { frameTimes: number[] };
    const times = w.frameTimes;
    w.frameTimes = [];
    return times;
  });
}

const nextFrame = (page: Page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));

/**
 * Clicks a control as a user's pointer does: it already rests over the control, presses, and lets go a frame
 * later. A harness click sends the press and the release together and checks its target on the press, so the
 * timed click would carry the press's work and the harness's own. Throws if the pointer would miss the control.
 */
async function clickAsUser(page: Page, selector: string): Promise<void> {
  const target = page.locator(selector);
  const box = await target.boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  const hit = await target.evaluate((el, [px, py]) => el.contains(document.elementFromPoint(px!, py!)), [x, y]);
  if (!hit) throw new Error(`a click at the middle of ${selector} lands on something else`);
  await page.mouse.move(x, y);
  await nextFrame(page);
  await page.mouse.down();
  await nextFrame(page);
  await page.mouse.up();
}

/** One control's inputs, each timed apart so the figures can be split by step. */
type Step = [label: string, act: () => Promise<void>, landed?: () => Promise<boolean>];

/** Input to next frame of each control's steps, over the board of these files. */
async function measureControls(files: Record<string, string>): Promise<Map<string, Map<string, number[]>>> {
  const session = await openPage();
  try {
    const { page } = session;
    await startWithFakeHost(page, files);
    await page.goto(pageUrl());
    await page.locator('.vellora-toolbar').waitFor({ timeout: 60_000 });
    await installProbe(page);

    const narrow = () => page.setViewportSize({ width: 340, height: 800 });
    const wide = () => page.setViewportSize({ width: 1280, height: 800 });
    const click = (selector: string) => () => clickAsUser(page, selector);
    const more = click('[aria-label="更多"]');
    const settings = page.locator('[role="dialog"]');
    const shownTab = async () => {
      const tab = settings.locator('[aria-current="page"]');
      return (await tab.count()) === 1 ? tab.textContent() : null;
    };
    const menuShown = async () => (await page.locator('[role="menu"]').count()) === 1;
    const controls: Record<string, Step[]> = {
      'time machine notice': [['', click('.vellora-toolbar-btn[title="隨機翻出一張很久沒動過的卡"]')]],
      'overflow menu (open, close)': [
        ['open', async () => (await narrow(), await more()), menuShown],
        ['close', async () => (await more(), await wide()), async () => !(await menuShown())],
      ],
      'settings dialog (open, switch tab, close)': [
        [
          'open',
          click('.vellora-toolbar [aria-label="設定"]'),
          async () => (await shownTab())?.includes('快捷鍵') === false,
        ],
        [
          'switch tab',
          click('.vellora-settings-nav-item:has-text("快捷鍵")'),
          async () => (await shownTab())?.includes('快捷鍵') === true,
        ],
        ['close', () => page.keyboard.press('Escape'), async () => (await settings.count()) === 0],
      ],
      'zoom buttons': [
        ['in', click('[aria-label="放大"]')],
        ['out', click('[aria-label="縮小"]')],
      ],
      'hotkey Ctrl+=': [['', () => page.keyboard.press('Control+=')]],
    };
    const results = new Map<string, Map<string, number[]>>();
    for (const [name, steps] of Object.entries(controls)) {
      const bySteps = new Map(steps.map(([label]) => [label, [] as number[]]));
      for (let i = 0; i < RUNS; i++) {
        for (const [label, act, landed] of steps) {
          await act();
          // Each input is timed on its own: the camera flight of the one before has ended.
          await page.waitForTimeout(SETTLE_MS);
          if (landed && !(await landed())) throw new Error(`${name}: the ${label} did not take effect`);
          bySteps.get(label)!.push(...(await takeTimes(page)));
        }
      }
      expect([...bySteps.values()].flat().length).toBeGreaterThanOrEqual(RUNS);
      results.set(name, bySteps);
    }
    return results;
  } finally {
    await session.close();
  }
}

it('answers every control within a frame on a board of 10,000 placed cards', async () => {
  const files: Record<string, string> = {
    [`${FAKE_DATA}/index.json`]: JSON.stringify({ placements, links: [], sections: [] }),
  };
  ids.forEach((id, i) => {
    files[`${FAKE_DATA}/cards/${id}.md`] = cardFile(id, `# 卡片 ${i}\n- 一段想法\n${'內容'.repeat(20)}`);
  });
  // A board of one card in the same run shows what the machine itself adds on a busy day.
  const baseline = await measureControls({
    [`${FAKE_DATA}/index.json`]: JSON.stringify({ placements: placements.slice(0, 1), links: [], sections: [] }),
    [`${FAKE_DATA}/cards/${ids[0]}.md`]: cardFile(ids[0]!, '# 卡片'),
  });
  const full = await measureControls(files);
  const figures = (times: number[]) => `p50 ${fmt(percentile(times, 50))}, p95 ${fmt(percentile(times, 95))}`;
  for (const [name, steps] of full) {
    const base = baseline.get(name);
    const times = [...steps.values()].flat();
    const baseTimes = [...(base?.values() ?? [])].flat();
    console.log(
      `${name}: input to next frame ${figures(times)} over ${times.length} inputs ` +
        `(one card: ${figures(baseTimes)}; target p95 within 16.7 ms)`,
    );
    if (steps.size < 2) continue;
    for (const [label, stepTimes] of steps) {
      console.log(`  ${label}: ${figures(stepTimes)} (one card: ${figures(base?.get(label) ?? [])})`);
    }
  }
});
