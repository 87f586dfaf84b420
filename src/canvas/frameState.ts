// The state the board's frames carry from one to the next, owned by the frame loop: the tiers', the painter's,
// and the visible and live sets the last frame settled on.

import { createPainterState, type PainterState } from './paint/painterState';
import { createTierState, type TierState } from './tiers';

export interface BoardSets {
  readonly visibleIds: readonly string[];
  readonly closeIds: readonly string[];
  readonly liveIds: ReadonlySet<string>;
  readonly farCount: number;
  readonly highTier: boolean;
}

export const NO_SETS: BoardSets = { visibleIds: [], closeIds: [], liveIds: new Set(), farCount: 0, highTier: false };

export interface FrameState {
  readonly tiers: TierState;
  readonly painter: PainterState;
  /** The sets of the last frame that chose them. */
  sets: BoardSets;
  /** Called when a frame publishes other sets. */
  readonly setsWatchers: Set<() => void>;
}

export function createFrameState(): FrameState {
  return { tiers: createTierState(), painter: createPainterState(), sets: NO_SETS, setsWatchers: new Set() };
}

export function publishSets(state: FrameState, sets: BoardSets): void {
  if (sets === state.sets) return;
  state.sets = sets;
  for (const watcher of state.setsWatchers) watcher();
}
