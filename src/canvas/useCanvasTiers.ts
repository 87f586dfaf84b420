import { useEffect, useState } from 'react';
import { queryBounds } from '../store/spatialIndex';
import { useCardStore } from '../store/cardStore';
import { useBoardSettings } from './boardSettings';
import { screenToWorld, type Camera } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { START_FRAME_MS, computeFoveaIds, nextFrameTime, reportMountFrame } from './tiers';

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
  return useBoardSettings.getState().leftInset;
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

/**
 * Recomputes the visible and live cards at most once per animation frame, and only after a change of the
 * placements, the camera or the full-card zoom; lists keep their identity while their content is unchanged.
 */
export function useCanvasTiers({ effectiveW, sizeH, editingId }: TierInput): TierResult {
  const [result, setResult] = useState<TierResult>(EMPTY);

  useEffect(() => {
    if (effectiveW <= 0 || sizeH <= 0) {
      setResult(EMPTY);
      return;
    }
    let visibleIds: readonly string[] = [];
    let frame: number | null = null;
    let mountTimer: ReturnType<typeof setTimeout> | undefined;
    let frameTime = START_FRAME_MS;
    let lastStamp: number | null = null;

    const recompute = (stamp: number) => {
      frame = null;
      if (lastStamp !== null) frameTime = nextFrameTime(frameTime, stamp - lastStamp);
      lastStamp = stamp;
      const cam = currentCamera();
      const left = freeAreaLeft();
      visibleIds = queryVisibleIds(visibleIds, cam, left, effectiveW, sizeH);
      const fovea = computeFoveaIds({ visibleIds, cam, left, effectiveW, sizeH, editingId });
      const next: TierResult = {
        visibleIds,
        closeIds: fovea.closeIds,
        farCount: fovea.farCount,
        highTier: fovea.domTier,
      };
      setResult((prev) =>
        prev.visibleIds === next.visibleIds &&
        prev.closeIds === next.closeIds &&
        prev.farCount === next.farCount &&
        prev.highTier === next.highTier
          ? prev
          : next,
      );
      if (fovea.fresh > 0) {
        const frameAtCompute = frameTime;
        clearTimeout(mountTimer);
        // Fires after React has rendered the new card views: the cost covers their mounting.
        mountTimer = setTimeout(() => reportMountFrame(performance.now() - stamp, fovea.fresh, frameAtCompute), 0);
      }
      if (fovea.pending) schedule();
    };
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(recompute);
    };

    recompute(performance.now());
    const unsubscribeCards = useCardStore.subscribe((s, prev) => {
      if (s.placements !== prev.placements) schedule();
    });
    const unsubscribeCamera = useCameraStore.subscribe(schedule);
    const unsubscribeUi = useBoardSettings.subscribe((s, prev) => {
      if (s.fullCardZoom !== prev.fullCardZoom) schedule();
    });
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      clearTimeout(mountTimer);
      unsubscribeCards();
      unsubscribeCamera();
      unsubscribeUi();
    };
  }, [effectiveW, sizeH, editingId]);

  return result;
}
