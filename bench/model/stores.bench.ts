// Card model benchmark over a generated box of 10,000 cards, placements and links.
// Run: npx vitest bench --run bench/model
// Targets: hydrate < 100 ms; one action < 2 ms; one view query < 0.5 ms. Each task prints its own
// per-call timings (min, mean, median, 95th percentile) measured around the call alone.
import { afterAll, bench, describe } from 'vitest';
import { seededRandom } from '../../src/lib/seededRandom';
import { useCardStore, type CardState } from '../../src/store/cardStore';
import { useLinkStore } from '../../src/store/linkStore';
import { followPlacements, queryBounds } from '../../src/store/spatialIndex';
import { writeAndSyncWikilinks } from '../../src/store/writePath';
import type { Card, Link, Placement } from '../../src/store/types';
import { itemAt } from '../../src/lib/items';
import { createTimings, quantile } from '../stats';

const COUNT = 10_000;
const COLUMNS = 100;
const STEP_X = 520;
const STEP_Y = 360;

const rand = seededRandom(42);
const idOf = (i: number) => `card-${String(i).padStart(6, '0')}`;
const pick = () => idOf(Math.floor(rand() * COUNT));

const cards: Card[] = [];
const placements: Placement[] = [];
const links: Link[] = [];
for (let i = 0; i < COUNT; i++) {
  const refs = [pick(), pick()] as const;
  const md = `# 卡片 ${i}\n- 一段想法 #主題${i % 50}\n- 參考 [[${refs[0]}]] 與 [[${refs[1]}]]\n${'內容'.repeat(40)}`;
  cards.push({ id: idOf(i), md, metadata: { tags: [`主題${i % 50}`] }, createdAt: i, updatedAt: i });
  placements.push({
    cardId: idOf(i),
    x: (i % COLUMNS) * STEP_X,
    y: Math.floor(i / COLUMNS) * STEP_Y,
    width: 480,
    height: 320,
  });
  if (i % 10 < 7) links.push({ id: `link-${i}`, fromId: idOf(i), toId: pick(), type: 'manual', createdAt: i });
  else links.push({ id: `wiki-${i}`, fromId: idOf(i), toId: refs[0], type: 'wikilink', createdAt: i });
}

// The spatial index follows the store as in the page; the timers stand in for autosave and the other store
// followers: each re-arms a timer on every change.
function attachFollowers(): void {
  followPlacements();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const rearm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {}, 1000);
  };
  useCardStore.subscribe(rearm);
  useLinkStore.subscribe(rearm);
}
attachFollowers();

const { samples, timed } = createTimings();

afterAll(() => {
  const rows = [...samples].map(([name, list]) => {
    const sorted = [...list].sort((a, b) => a - b);
    const mean = list.reduce((a, b) => a + b, 0) / list.length;
    return {
      name,
      calls: list.length,
      'min ms': itemAt(sorted, 0).toFixed(3),
      'mean ms': mean.toFixed(3),
      'p50 ms': quantile(sorted, 0.5).toFixed(3),
      'p95 ms': quantile(sorted, 0.95).toFixed(3),
    };
  });
  console.table(rows);
});

function loadBox(): void {
  timed('  of which card store + spatial index', () => useCardStore.getState().hydrate(cards, placements));
  timed('  of which link store', () => useLinkStore.getState().hydrate(links));
}

function emptyBox(): void {
  useCardStore.getState().hydrate([], []);
  useLinkStore.getState().hydrate([]);
}

/** A 1280 x 800 view at the given zoom, centred on the board's middle, in world pixels. */
function view(zoom: number) {
  const cx = (COLUMNS * STEP_X) / 2;
  const cy = ((COUNT / COLUMNS) * STEP_Y) / 2;
  const halfW = 1280 / zoom / 2;
  const halfH = 800 / zoom / 2;
  return { minX: cx - halfW, minY: cy - halfH, maxX: cx + halfW, maxY: cy + halfH };
}

describe('card model, 10,000 cards', () => {
  bench('hydrate cards, placements and links (spatial index included)', () => {
    emptyBox();
    timed('hydrate', loadBox);
  });

  let tick = 0;
  bench(
    'movePlacement',
    () => {
      const s: CardState = useCardStore.getState();
      tick++;
      timed('movePlacement', () => s.movePlacement(idOf(tick % COUNT), tick, tick));
    },
    { setup: loadBox },
  );

  bench(
    'writeAndSyncWikilinks',
    () => {
      tick++;
      const id = idOf(tick % COUNT);
      const md = `# 改寫 ${tick} #新標籤\n參考 [[${idOf((tick * 7) % COUNT)}]]\n${'內容'.repeat(40)}`;
      timed('writeAndSyncWikilinks', () => writeAndSyncWikilinks(id, md));
    },
    { setup: loadBox },
  );

  bench('queryBounds 1280 x 800 at zoom 0.1', () => void timed('queryBounds zoom 0.1', () => queryBounds(view(0.1))), {
    setup: loadBox,
  });

  bench('queryBounds 1280 x 800 at zoom 1', () => void timed('queryBounds zoom 1', () => queryBounds(view(1))), {
    setup: loadBox,
  });
});
