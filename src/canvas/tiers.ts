// Level of detail: which visible cards are live card views, which tier the board is in, how far the
// cross-fade between the two looks has gone, and how many new live cards one frame may mount.
// The state is per page, kept by the board's frame loop, and survives remounts of the board.

import { useUiStore } from '../session';
import { useCardStore } from '../store';
import { cleanZoom, type Camera } from './camera';
import { reducedMotion } from './reducedMotion';
import { lookupIn } from './paint/lookup';

export const LOD_DOM_THRESHOLD_PX = 60;
export const FOVEA_DOM_CAP = 300;
export const HIGH_TIER_BAND = 0.07;
export const ENTER_BUFFER_PX = 200;
export const EXIT_BUFFER_PX = 600;
export const MOUNT_BUDGET_MIN = 1;
export const MOUNT_BUDGET_MAX = 6;
export const FADE_MS = 200;
export const EMA_ALPHA = 0.2;
export const START_FRAME_MS = 16.7;

export interface TierState {
  highTier: boolean;
  flipAt: number;
  mountBudget: number;
  lastCloseIds: ReadonlySet<string>;
  lastReturnedCloseIds: readonly string[];
  /** While held, every card stays painted: tests compare one card's painted and live looks at one zoom. */
  liveHeld: boolean;
  drawMs: number;
  drawSamples: number;
  /** Every paint's duration while kept (the benchmark reads them). */
  drawLog: number[] | null;
}

export function createTierState(): TierState {
  return {
    highTier: true,
    flipAt: -Infinity,
    mountBudget: 2,
    lastCloseIds: new Set(),
    lastReturnedCloseIds: [],
    liveHeld: false,
    drawMs: 0,
    drawSamples: 0,
    drawLog: null,
  };
}

export const now = (): number => performance.now();

/** The tier bounds of a full-card zoom setting, cleaned so that 0.2 enters at exactly 0.214. */
export function tierBounds(fullCardZoom: number): { enter: number; leave: number } {
  return {
    enter: cleanZoom(fullCardZoom * (1 + HIGH_TIER_BAND)),
    leave: cleanZoom(fullCardZoom * (1 - HIGH_TIER_BAND)),
  };
}

/** Applies the hysteresis rule at this zoom; a switch during a running fade continues it from the mirrored point. */
export function highTierAt(
  state: TierState,
  zoom: number,
  at = now(),
  fullCardZoom = useUiStore.getState().fullCardZoom,
): boolean {
  const { enter, leave } = tierBounds(fullCardZoom);
  const next = state.highTier ? zoom >= leave : zoom >= enter;
  if (next !== state.highTier) {
    state.highTier = next;
    state.flipAt = at - Math.max(0, FADE_MS - (at - state.flipAt));
  }
  return state.highTier;
}

export function tierFadeProgress(state: TierState, at = now()): number {
  if (reducedMotion()) return 1;
  return Math.min(1, (at - state.flipAt) / FADE_MS);
}

export interface FoveaInput {
  readonly visibleIds: readonly string[];
  readonly cam: Camera;
  /** Left edge of the free area, board pixels. */
  readonly left?: number;
  readonly effectiveW: number;
  readonly sizeH: number;
  readonly editingId: string | null;
  readonly now?: number;
}

export interface FoveaResult {
  readonly closeIds: readonly string[];
  readonly farCount: number;
  readonly pending: boolean;
  readonly fresh: number;
  readonly domTier: boolean;
}

const byId = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

/** The list as returned before when its content is unchanged, so consumers may compare by identity. */
function publishClose(state: TierState, ids: string[]): readonly string[] {
  ids.sort(byId);
  state.lastCloseIds = new Set(ids);
  if (!sameList(ids, state.lastReturnedCloseIds)) state.lastReturnedCloseIds = ids;
  return state.lastReturnedCloseIds;
}

interface Candidate {
  readonly id: string;
  readonly d2: number;
  readonly wasLive: boolean;
}

export function computeFoveaIds(state: TierState, input: FoveaInput): FoveaResult {
  const { visibleIds, cam, effectiveW: w, sizeH: h, editingId } = input;
  const at = input.now ?? now();
  const high = highTierAt(state, cam.zoom, at);
  if (state.liveHeld && high) {
    const closeIds = publishClose(state, []);
    return { closeIds, farCount: visibleIds.length, pending: false, fresh: 0, domTier: true };
  }
  const fadingIn = high && tierFadeProgress(state, at) < 1;
  const editedVisible = editingId !== null && visibleIds.includes(editingId);
  if (!high || fadingIn) {
    const closeIds = publishClose(state, editedVisible ? [editingId] : []);
    return { closeIds, farCount: visibleIds.length - closeIds.length, pending: fadingIn, fresh: 0, domTier: false };
  }
  const half = Math.sqrt(w * w + h * h) / 2;
  const enter2 = (half + ENTER_BUFFER_PX) ** 2;
  const exit2 = (half + EXIT_BUFFER_PX) ** 2;
  const cx = (input.left ?? 0) + w / 2;
  const cy = h / 2;
  const placementOf = lookupIn(useCardStore.getState().placements);
  let candidates: Candidate[] = [];
  for (const id of visibleIds) {
    const p = placementOf(id);
    if (!p || p.width * cam.zoom < LOD_DOM_THRESHOLD_PX) continue;
    const dx = (p.x + p.width / 2) * cam.zoom + cam.x - cx;
    const dy = (p.y + p.height / 2) * cam.zoom + cam.y - cy;
    const d2 = dx * dx + dy * dy;
    const wasLive = state.lastCloseIds.has(id);
    if (d2 <= enter2 || (wasLive && d2 <= exit2)) candidates.push({ id, d2, wasLive });
  }
  if (candidates.length > FOVEA_DOM_CAP) candidates = candidates.sort((a, b) => a.d2 - b.d2).slice(0, FOVEA_DOM_CAP);
  const live = candidates.filter((c) => c.wasLive).map((c) => c.id);
  let fresh = candidates.filter((c) => !c.wasLive);
  let pending = false;
  if (fresh.length > state.mountBudget) {
    fresh = fresh.sort((a, b) => a.d2 - b.d2).slice(0, state.mountBudget);
    pending = true;
  }
  const ids = live.concat(fresh.map((c) => c.id));
  if (editedVisible && !ids.includes(editingId)) ids.push(editingId);
  const closeIds = publishClose(state, ids);
  return { closeIds, farCount: visibleIds.length - closeIds.length, pending, fresh: fresh.length, domTier: true };
}

/** Grows the budget after a cheap frame that used all of it; shrinks it after an expensive one. */
export function reportMountFrame(state: TierState, cost: number, mounted: number, frame: number): void {
  if (cost < 0.5 * frame && mounted >= state.mountBudget)
    state.mountBudget = Math.min(MOUNT_BUDGET_MAX, state.mountBudget + 1);
  else if (cost > 0.85 * frame) state.mountBudget = Math.max(MOUNT_BUDGET_MIN, state.mountBudget - 1);
}

export function noteCanvasDrawMs(state: TierState, ms: number): void {
  state.drawMs = state.drawSamples === 0 ? ms : (1 - EMA_ALPHA) * state.drawMs + EMA_ALPHA * ms;
  state.drawSamples++;
  state.drawLog?.push(ms);
}

/** Hands over the paints' durations kept since the last call, and keeps them from now on. */
export function takeCanvasDrawLog(state: TierState): number[] {
  const log = state.drawLog ?? [];
  state.drawLog = [];
  return log;
}

/** Smoothed frame interval; only samples of 4 to 20 ms count, so idle gaps and bursts are ignored. */
export function nextFrameTime(frameTime: number, dt: number): number {
  return dt >= 4 && dt <= 20 ? 0.8 * frameTime + 0.2 * dt : frameTime;
}
