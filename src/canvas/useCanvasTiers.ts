import { useEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { queryBounds, useCardStore } from '../store';
import { useUiStore } from '../session';
import { panelInsets } from './visibleArea';
import { screenToWorld, type Camera } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { START_FRAME_MS, computeFoveaIds, nextFrameTime, reportMountFrame } from './tiers';
import { boardFrames } from './frameLoop';
import { NO_SETS, publishSets, type BoardSets } from './frameState';

export const VISIBLE_PADDING_PX = 200;

export interface TierInput {
  readonly effectiveW: number;
  readonly sizeH: number;
  readonly editingId: string | null;
}

export interface TierResult {
  readonly visibleIds: readonly string[];
  readonly closeIds: readonly string[];
  readonly farCount: number;
  readonly highTier: boolean;
}

const EMPTY: TierResult = { visibleIds: [], closeIds: [], farCount: 0, highTier: false };

/** Left edge of the free area: the right edge of the open left panel. */
export function freeAreaLeft(): number {
  return panelInsets().left;
}

/** The visible ids of the free area padded by 200 px; the current list itself when the set is unchanged. */
export function queryVisibleIds(
  current: readonly string[],
  cam: Camera,
  left: number,
  w: number,
  h: number,
): readonly string[] {
  const a = screenToWorld(left - VISIBLE_PADDING_PX, -VISIBLE_PADDING_PX, cam);
  const b = screenToWorld(left + w + VISIBLE_PADDING_PX, h + VISIBLE_PADDING_PX, cam);
  const found = queryBounds({ minX: a.x, minY: a.y, maxX: b.x, maxY: b.y });
  if (found.length === current.length) {
    let held = memberSets.get(current);
    if (!held) memberSets.set(current, (held = new Set(current)));
    const members = held;
    if (found.every((id) => members.has(id))) return current;
  }
  // Ids are plain strings: the default order is code-unit order, and faster than a comparator.
  return found.sort();
}

/** The members of each visible list, made once per list rather than once per frame of a pan. */
const memberSets = new WeakMap<readonly string[], ReadonlySet<string>>();

/** The sets of a frame, the previous ones themselves while nothing in them changed. */
function setsOf(prev: BoardSets, next: Omit<BoardSets, 'liveIds'>): BoardSets {
  if (
    prev.visibleIds === next.visibleIds &&
    prev.closeIds === next.closeIds &&
    prev.farCount === next.farCount &&
    prev.highTier === next.highTier
  ) {
    return prev;
  }
  return { ...next, liveIds: prev.closeIds === next.closeIds ? prev.liveIds : new Set(next.closeIds) };
}

/**
 * Chooses the visible and live cards in the frame's sets phase, after a change of the placements, the camera
 * or the full-card zoom; lists keep their identity while their content is unchanged. New sets are rendered
 * within the frame, so the live cards a frame mounts and the painted cards it leaves out agree.
 */
export function useCanvasTiers({ effectiveW, sizeH, editingId }: TierInput): TierResult {
  const [result, setResult] = useState<TierResult>(EMPTY);

  useEffect(() => {
    const loop = boardFrames;
    const { state } = loop;
    const publish = (sets: BoardSets, inFrame: boolean) => {
      if (sets === state.sets) return;
      publishSets(state, sets);
      const { visibleIds, closeIds, farCount, highTier } = sets;
      const next = { visibleIds, closeIds, farCount, highTier };
      if (inFrame) flushSync(() => setResult(next));
      else setResult(next);
    };
    if (effectiveW <= 0 || sizeH <= 0) {
      publishSets(state, NO_SETS);
      setResult(EMPTY);
      return;
    }
    let visibleIds: readonly string[] = [];
    let mountTimer: ReturnType<typeof setTimeout> | undefined;
    let frameTime = START_FRAME_MS;
    let lastStamp: number | null = null;

    const recompute = (stamp: number, inFrame = true) => {
      if (lastStamp !== null) frameTime = nextFrameTime(frameTime, stamp - lastStamp);
      lastStamp = stamp;
      const started = performance.now();
      const cam = currentCamera();
      const left = freeAreaLeft();
      visibleIds = queryVisibleIds(visibleIds, cam, left, effectiveW, sizeH);
      const fovea = computeFoveaIds(state.tiers, { visibleIds, cam, left, effectiveW, sizeH, editingId, now: stamp });
      publish(
        setsOf(state.sets, {
          visibleIds,
          closeIds: fovea.closeIds,
          farCount: fovea.farCount,
          highTier: fovea.domTier,
        }),
        inFrame,
      );
      if (fovea.fresh > 0) {
        const frameAtCompute = frameTime;
        clearTimeout(mountTimer);
        // Fires after the frame: the cost covers the new card views' mounting, rendered in the frame.
        mountTimer = setTimeout(
          () => reportMountFrame(state.tiers, performance.now() - started, fovea.fresh, frameAtCompute),
          0,
        );
      }
      if (fovea.pending) job.mark();
    };
    const job = loop.job('sets', recompute);

    recompute(loop.now(), false);
    const unsubscribeCards = useCardStore.subscribe((s, prev) => {
      if (s.placements !== prev.placements) job.mark();
    });
    const unsubscribeCamera = useCameraStore.subscribe(job.mark);
    const unsubscribeUi = useUiStore.subscribe((s, prev) => {
      if (s.fullCardZoom !== prev.fullCardZoom) job.mark();
    });
    return () => {
      job.stop();
      clearTimeout(mountTimer);
      unsubscribeCards();
      unsubscribeCamera();
      unsubscribeUi();
    };
  }, [effectiveW, sizeH, editingId]);

  return result;
}
