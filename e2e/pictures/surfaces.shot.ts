// Pictures of every surface of the real program under Xvfb, in the light and the dark theme, for a reviewer to
// look through: test-results/surfaces/<theme>-<nn>-<surface>.png. Each surface opens in a fresh start of the
// program on the same data folder. Menus and popovers that are open in a picture must lie inside the window.
import { execFile } from 'node:child_process';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';
import { buildCardFile } from '../../src/persistence/cardFile';
import type { Card } from '../../src/store/types';
import {
  freshProfile,
  launch,
  screenshotWindow,
  startDisplay,
  topLevelWindows,
  type Display,
  type Profile,
} from '../desktop/harness';
import { dataFolderOf } from '../desktop/sampleDataFolder';

/** SURFACES=board,import takes only these pictures. */
const ONLY = process.env.SURFACES?.split(',');
const OUT = resolve(import.meta.dirname, '../../test-results/surfaces');
const WIDTH = 1280;
const HEIGHT = 800;
const now = Date.now();
const DAY = 86_400_000;

const card = (id: string, md: string, tags: string[] = [], age = 0): Card => ({
  id,
  md,
  metadata: tags.length ? { tags } : {},
  createdAt: now - age - DAY,
  updatedAt: now - age,
});

const CARDS: Card[] = [
  card(
    'a1b2c3d4-0000-4000-8000-000000000001',
    '# 卡片盒筆記法\n\n**每張卡只寫一個想法**,用 `[[id]]` 連起來。\n\n參考 [[a1b2c3d4-0000-4000-8000-000000000002]]',
    ['方法'],
  ),
  card(
    'a1b2c3d4-0000-4000-8000-000000000002',
    '# 永久筆記\n\n用*自己的話*寫下來,日後才讀得懂。Latin text: Quick brown fox 123.',
    ['方法', '寫作'],
  ),
  card(
    'a1b2c3d4-0000-4000-8000-000000000003',
    '# 閱讀摘要\n\n- 第一點\n- 第二點 `code`\n\n> 引用一句話',
    ['閱讀'],
    400 * DAY,
  ),
  card('a1b2c3d4-0000-4000-8000-000000000004', '# 待整理\n\n~~刪掉~~ 還沒放上白板的卡片', [], 200 * DAY),
  card('a1b2c3d4-0000-4000-8000-000000000005', '# 選取一\n\n靠近下緣的卡片', ['選取']),
  card('a1b2c3d4-0000-4000-8000-000000000006', '# 選取二\n\n也靠近下緣', ['選取']),
];
const [INTRO, PERMANENT, READING, , LOW_1, LOW_2] = CARDS.map((c) => c.id) as [
  string,
  string,
  string,
  string,
  string,
  string,
];
const PLACEMENTS = [
  { cardId: INTRO, x: 80, y: 80, width: 380, height: 260 },
  { cardId: PERMANENT, x: 520, y: 80, width: 340, height: 220 },
  { cardId: READING, x: 900, y: 60, width: 300, height: 240 },
  { cardId: LOW_1, x: 380, y: 470, width: 260, height: 160 },
  { cardId: LOW_2, x: 680, y: 470, width: 260, height: 160 },
];
const SECTIONS = [
  { id: 'section-1', label: '方法論', x: 40, y: 20, width: 860, height: 360, color: '#3aa6ff', createdAt: now },
];

async function writeDataFolder(profile: Profile): Promise<void> {
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  for (const c of CARDS) await writeFile(join(data, 'cards', `${c.id}.md`), buildCardFile(c));
  const versions = join(data, '.versions', PERMANENT);
  await mkdir(versions, { recursive: true });
  await writeFile(
    join(versions, `${now - 3 * DAY}.md`),
    buildCardFile({ ...CARDS[1]!, md: '# 永久筆記\n\n較早的版本', updatedAt: now - 3 * DAY }),
  );
  const index = { schemaVersion: 2, placements: PLACEMENTS, links: [], sections: SECTIONS };
  await writeFile(join(data, 'index.json'), JSON.stringify(index));
}

/** Page-side helpers: wait for an element (by selector and text), click it, right-click it, press a key. */
const HELPERS = `
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const find = (sel, text = '') => [...document.querySelectorAll(sel)].find((el) => (el.textContent + ' ' + (el.title || '') + ' ' + (el.getAttribute('aria-label') || '')).includes(text));
  const wait = async (sel, text = '') => {
    for (const until = Date.now() + 20000; Date.now() < until; await sleep(25)) { const el = find(sel, text); if (el) return el; }
    throw new Error('not found: ' + sel + ' ' + text);
  };
  const click = async (sel, text = '') => (await wait(sel, text)).click();
  const rightClick = async (sel, text = '') => {
    const el = await wait(sel, text);
    const r = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 40, clientY: r.top + 40, button: 2 }));
  };
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
`;

const MENUS = '.vellora-canvas-menu, .vellora-context-menu, [role="menu"], [role="tooltip"], .vellora-mst-popover';

interface Surface {
  name: string;
  /** Page script (after HELPERS) that opens the surface. */
  open: string;
  /** Then the X pointer rests here (window pixels), pressing its button when asked. */
  pointer?: { x: number; y: number; click?: boolean };
}

const execFileAsync = promisify(execFile);

async function movePointer(display: Display, { x, y, click }: NonNullable<Surface['pointer']>) {
  const window = (await topLevelWindows(display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  const xdotool = (...args: string[]) =>
    execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: display.name } });
  await xdotool('mousemove', '--window', window.id, String(x), String(y));
  if (click) await xdotool('click', '1');
}

const SURFACES: Surface[] = [
  { name: 'board', open: `` },
  {
    name: 'card-library',
    open: `await click('button', '開啟卡片庫'); await click('.vellora-sidebar-tab', '所有卡片'); await wait('.vellora-library-tile');`,
  },
  {
    name: 'tag-library',
    open: `await click('button', '開啟卡片庫'); await click('.vellora-sidebar-tab', '標籤'); await wait('.vellora-tag-row');`,
  },
  {
    name: 'card-menu',
    open: `await rightClick('[data-card="${PERMANENT}"]'); await wait('.vellora-context-menu-item');`,
  },
  {
    name: 'multi-select-more',
    open: `window.__tavikTest.select(['${LOW_1}', '${LOW_2}']); await click('.vellora-mst-btn', '更多'); await frames();`,
  },
  ...['新手上路', '外觀', 'AI 供應商', '資料與備份', '快捷鍵'].map((tab, i) => ({
    name: `settings-${i + 1}`,
    open: `await click('button', '設定'); await click('.vellora-settings-nav-item', '${tab}'); await frames();`,
  })),
  { name: 'assistant', open: `await click('button', 'AI 助理'); await wait('.vellora-ai-panel');` },
  {
    name: 'version-history',
    open: `await rightClick('[data-card="${PERMANENT}"]'); await click('.vellora-context-menu-item', '卡片資訊');
      await click('.vellora-card-info-section-head', '版本紀錄'); await wait('.vellora-versions-item');`,
  },
  {
    name: 'import',
    open: `await click('button', '開啟卡片庫'); await click('.vellora-sidebar-tab', '所有卡片'); await click('button', '匯入卡片'); await frames();`,
  },
  { name: 'time-machine', open: `await click('button', '隨機翻出'); await wait('.vellora-timemachine-hud');` },
  {
    name: 'full-screen-card',
    open: `await click('[data-card="${PERMANENT}"] button', '全螢幕'); await wait('.vellora-fullscreen [contenteditable="true"]');`,
  },
  // A tooltip at the window's right edge stays inside it; a pressed button that opened a popover shows none.
  { name: 'tooltip-at-edge', open: `await wait('button[title="設定"]');`, pointer: { x: 1251, y: 27 } },
  {
    name: 'tooltip-over-open-popover',
    open: `window.__tavikTest.select(['${LOW_1}', '${LOW_2}']); await wait('.vellora-mst-btn[title="排版"]');`,
    pointer: { x: 626, y: 515, click: true },
  },
];

async function shoot(display: Display, profile: Profile, theme: 'light' | 'dark', index: number, surface: Surface) {
  const program = await launch({ display, profile, env: { TAVIK_RENDERING: 'software' } });
  try {
    await program.startupWritten();
    await program.evaluate(`window.__tavikTest.setThemePref('${theme}'); return null;`);
    await program.evaluate(`${HELPERS} ${surface.open}
      await sleep(450); await frames(); return null;`);
    if (surface.pointer) {
      await movePointer(display, surface.pointer);
      // Longer than the tooltip's delay.
      await program.evaluate(`await new Promise((r) => setTimeout(r, 1200)); return null;`);
    }
    const name = `${theme}-${String(index + 1).padStart(2, '0')}-${surface.name}.png`;
    await screenshotWindow(display, join(OUT, name));
    const outside = await program.evaluate<string[]>(`
      const faults = [...document.querySelectorAll(${JSON.stringify(MENUS)})].flatMap((el) => {
        const r = el.getBoundingClientRect();
        if (r.width === 0 || r.height === 0) return [];
        const inside = r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
        return inside ? [] : [el.className + ' ' + [r.left, r.top, r.right, r.bottom].map(Math.round).join(',')];
      });
      const menuOpen = document.querySelector('[role="menu"], .vellora-mst-popover');
      if (menuOpen && document.querySelector('[role="tooltip"]')) faults.push('a tooltip over an open menu');
      return faults;`);
    return outside.map((box) => `${name}: ${box}`);
  } finally {
    await program.stop();
  }
}

it('takes a picture of every surface in both themes', async () => {
  if (!ONLY) await rm(OUT, { recursive: true, force: true });
  await mkdir(OUT, { recursive: true });
  const display = await startDisplay(`${WIDTH}x${HEIGHT}`);
  const outside: string[] = [];
  try {
    for (const theme of ['light', 'dark'] as const) {
      for (const [index, surface] of SURFACES.entries()) {
        if (ONLY && !ONLY.includes(surface.name)) continue;
        const profile = await freshProfile();
        try {
          await writeDataFolder(profile);
          outside.push(...(await shoot(display, profile, theme, index, surface)));
        } finally {
          await profile.remove();
        }
      }
    }
  } finally {
    display.stop();
  }
  expect(outside).toEqual([]);
});
