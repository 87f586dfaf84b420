// The time machine: flies to a card nobody has touched for a long while, so old ideas resurface.
import { create } from 'zustand';
import { jumpToCard } from '../../canvas';
import { firstLineTitle } from '../../card';
import { useCardStore, type Card } from '../../store';
import { appToast } from '../../lib';

export const STALE_MS = 720 * 60 * 60 * 1000;
export const FALLBACK_RATIO = 0.2;
const DAY_MS = 86_400_000;

export interface TimeMachineNotice {
  cardId: string;
  title: string;
  /** Whole days since the card's last change; null under one day. */
  days: number | null;
  /** When the notice was made; a new nonce replays the notice's entry. */
  nonce: number;
}

interface NoticeState {
  notice: TimeMachineNotice | null;
  clear(): void;
}

export const useTimeMachineNotice = create<NoticeState>()((set) => ({
  notice: null,
  clear: () => set({ notice: null }),
}));

export interface TimeMachineClock {
  now(): number;
  /** Uniform in [0, 1). */
  random(): number;
}

const systemClock: TimeMachineClock = { now: () => Date.now(), random: () => Math.random() };

/** The `k`-th smallest of `values` (1-based), reordering them: a selection in linear time, not a sort. */
function kthSmallest(values: Float64Array, k: number): number {
  let lo = 0;
  let hi = values.length - 1;
  const target = k - 1;
  while (lo < hi) {
    const pivot = values[(lo + hi) >> 1]!;
    let i = lo;
    let j = hi;
    while (i <= j) {
      while (values[i]! < pivot) i++;
      while (values[j]! > pivot) j--;
      if (i <= j) {
        const t = values[i]!;
        values[i++] = values[j]!;
        values[j--] = t;
      }
    }
    if (target <= j) hi = j;
    else if (target >= i) lo = i;
    else break;
  }
  return values[target]!;
}

/** The pool to draw from, in the card store's order: cards untouched for 30 days, else the oldest fifth (at least one). */
function stalePool(candidates: readonly Card[], now: number): Card[] {
  const stale = candidates.filter((c) => now - c.updatedAt >= STALE_MS);
  if (stale.length > 0) return stale;
  const k = Math.max(1, Math.ceil(candidates.length * FALLBACK_RATIO));
  // Every card older than the k-th time, then cards of exactly that time in the card store's order.
  const limit = kthSmallest(
    Float64Array.from(candidates, (c) => c.updatedAt),
    k,
  );
  const older = candidates.filter((c) => c.updatedAt < limit);
  for (const c of candidates) {
    if (older.length >= k) break;
    if (c.updatedAt === limit) older.push(c);
  }
  return older;
}

/** Placed cards in the card store's order. */
function placedCards(): Card[] {
  const { cards, placements } = useCardStore.getState();
  const placed: Card[] = [];
  // A placement always has its card in the store, so equal sizes mean every card is placed.
  if (placements.size === cards.size) {
    cards.forEach((card) => placed.push(card));
    return placed;
  }
  // Native sets answer `has` far faster than the store's persistent maps over 10,000 cards.
  const ids = new Set<string>();
  placements.forEach((p) => ids.add(p.cardId));
  cards.forEach((card) => {
    if (ids.has(card.id)) placed.push(card);
  });
  return placed;
}

let lastPicked: string | null = null;

/** The chosen placed card, or null when no card is placed; never the previous pick while the pool offers another. */
export function pickTimeMachineCard(now = Date.now(), random: () => number = Math.random): string | null {
  const candidates = placedCards();
  if (candidates.length === 0) return null;
  const pool = stalePool(candidates, now);
  // Draw from the pool without the previous pick, when it holds another card.
  const skipped = pool.length > 1 ? pool.findIndex((c) => c.id === lastPicked) : -1;
  const size = skipped < 0 ? pool.length : pool.length - 1;
  let index = Math.min(size - 1, Math.floor(random() * size));
  if (skipped >= 0 && index >= skipped) index++;
  lastPicked = pool[index]?.id ?? null;
  return lastPicked;
}

export function openTimeMachine(clock: TimeMachineClock = systemClock): void {
  const now = clock.now();
  const id = pickTimeMachineCard(now, clock.random);
  const card = id === null ? undefined : useCardStore.getState().cards.get(id);
  if (!card) {
    appToast('白板上還沒有卡片', 'info');
    return;
  }
  jumpToCard(card.id, true);
  const days = Math.floor((now - card.updatedAt) / DAY_MS);
  useTimeMachineNotice.setState({
    notice: {
      cardId: card.id,
      title: firstLineTitle(card.md) || '無標題卡片',
      days: days >= 1 ? days : null,
      nonce: now,
    },
  });
}

/** The notice's second line. */
export function noticeLine(days: number | null): string {
  return days === null ? '翻到一張比較舊的卡' : `這張卡 ${days} 天沒動過了`;
}
