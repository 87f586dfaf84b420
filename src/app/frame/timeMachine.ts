// The time machine: flies to a card nobody has touched for a long while, so old ideas resurface.
import { create } from 'zustand';
import { jumpToCard } from '../../canvas/cameraFlights';
import { firstLineTitle } from '../../card/markdown/titles';
import { useCardStore } from '../../store/cardStore';
import { appToast } from '../../lib/notify';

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

interface Candidate {
  id: string;
  updatedAt: number;
}

/** The pool to draw from: cards untouched for 30 days, else the oldest fifth (at least one). */
function stalePool(candidates: Candidate[], now: number): Candidate[] {
  const stale = candidates.filter((c) => now - c.updatedAt >= STALE_MS);
  if (stale.length > 0) return stale;
  const k = Math.max(1, Math.ceil(candidates.length * FALLBACK_RATIO));
  // The first k of a stable sort by age, without sorting the records: every card older than the k-th
  // time, then cards of exactly that time in the card store's order.
  const times = Float64Array.from(candidates, (c) => c.updatedAt).sort();
  const limit = times[k - 1] ?? -Infinity;
  const older = candidates.filter((c) => c.updatedAt < limit);
  for (const c of candidates) {
    if (older.length >= k) break;
    if (c.updatedAt === limit) older.push(c);
  }
  return older;
}

let lastPicked: string | null = null;

/** The chosen placed card, or null when no card is placed; never the previous pick while the pool offers another. */
export function pickTimeMachineCard(now = Date.now(), random: () => number = Math.random): string | null {
  const { cards, placements } = useCardStore.getState();
  // Native sets answer `has` far faster than the store's persistent maps over 10,000 cards.
  const placed = new Set<string>();
  for (const p of placements.values()) placed.add(p.cardId);
  const candidates: Candidate[] = [];
  for (const card of cards.values())
    if (placed.has(card.id)) candidates.push({ id: card.id, updatedAt: card.updatedAt });
  if (candidates.length === 0) return null;
  let pool = stalePool(candidates, now);
  if (pool.length > 1) pool = pool.filter((c) => c.id !== lastPicked);
  const chosen = pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))];
  lastPicked = chosen?.id ?? null;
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
