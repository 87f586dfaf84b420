// Moving cards by dragging, shared by live cards (with snapping) and painted cards (without): one
// store update per frame, the board scrolling at the edges, and one undo step when the drag ends.

import { pushHistory, type PlacementMove } from '../../history';
import { useCardStore, useSectionStore, type Box } from '../../store';
import { holdHeightFits, takeHeldHeightFits } from '../../session';
import { getVisibleBounds } from '../camera';
import { currentCamera } from '../cameraStore';
import { boardFrames } from '../frameLoop';
import { useDropTarget } from '../dropTargetStore';
import { cardsInArea, drawnBox } from './geometry';
import { startEdgeAutoPan, type EdgeAutoPan } from './edgeAutoPan';
import { flushNudgeHistory } from './nudge';
import { computeSnap, sectionAtPoint, SNAP_PX, useSnapStore } from './snap';

/** Board pixels on either axis before a press becomes a drag. */
export const DRAG_MIN_PX = 4;
const DRAGGING_CLASS = 'vellora-dragging';
const NEIGHBOUR_MARGIN_PX = 100;

export interface PlacementDragOptions {
  /** The card under the pointer; its centre decides the section highlighted as drop target. */
  readonly grabbedId: string;
  readonly ids: readonly string[];
  readonly pressX: number;
  readonly pressY: number;
  readonly snap: boolean;
  /** Called once, when the press first moves far enough to count as a drag. */
  readonly onStart?: () => void;
}

export interface PlacementDrag {
  move(clientX: number, clientY: number): void;
  /** Ends the gesture: after a drag rounds the cards and records one step; answers whether it moved.
   * With the release point the cards land there, even when the moves before it never arrived. */
  end(release?: { x: number; y: number }): boolean;
  readonly moved: boolean;
}

/** To a whole pixel, halves upwards. */
const round = (v: number) => Math.floor(v + 0.5);

function boundingBox(boxes: readonly Box[]): Box {
  const minX = Math.min(...boxes.map((b) => b.x));
  const minY = Math.min(...boxes.map((b) => b.y));
  const maxX = Math.max(...boxes.map((b) => b.x + b.width));
  const maxY = Math.max(...boxes.map((b) => b.y + b.height));
  return { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
}

/** Placed cards near the view, other than the dragged ones, as they are drawn. */
function snapNeighbours(dragged: ReadonlySet<string>): Box[] {
  const camera = currentCamera();
  const w = window.innerWidth;
  const h = window.innerHeight;
  const b = getVisibleBounds(camera, w, h, 0);
  const mx = b.maxX - b.minX + NEIGHBOUR_MARGIN_PX / camera.zoom;
  const my = b.maxY - b.minY + NEIGHBOUR_MARGIN_PX / camera.zoom;
  const { placements } = useCardStore.getState();
  return cardsInArea({ minX: b.minX - mx, minY: b.minY - my, maxX: b.maxX + mx, maxY: b.maxY + my })
    .filter((id) => !dragged.has(id))
    .map((id) => drawnBox(placements.get(id)!));
}

/** Starts following a press on cards; null when none of them is placed. Ends a pending nudge run first. */
export function startPlacementDrag(options: PlacementDragOptions): PlacementDrag | null {
  flushNudgeHistory();
  const { placements } = useCardStore.getState();
  const starts = new Map<string, { x: number; y: number }>();
  const boxes: Box[] = [];
  for (const id of new Set(options.ids)) {
    const p = placements.get(id);
    if (!p || !Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
    starts.set(id, { x: p.x, y: p.y });
    boxes.push(drawnBox(p));
  }
  const grabbed = placements.get(options.grabbedId);
  if (starts.size === 0 || !grabbed) return null;
  const ids = [...starts.keys()];
  const single = ids.length === 1 ? ids[0]! : null;
  const startBox = single !== null ? boxes[0]! : boundingBox(boxes);
  const grabbedBox = drawnBox(grabbed);

  let moved = false;
  let pointer = { x: options.pressX, y: options.pressY };
  let pan = { dx: 0, dy: 0 };
  let offset = { dx: 0, dy: 0 };
  let neighbours: Box[] | null = null;
  let autoPan: EdgeAutoPan | null = null;
  let stopHoldingFits: (() => void) | null = null;
  let ended = false;

  /** Moves the cards to follow the pointer, with the height fits held since the last write, in one update; the
   * last move, when `whole`, also rounds them and keeps the last offset if the pointer's is not finite. */
  const update = (whole = false) => {
    const zoom = currentCamera().zoom;
    const ox = (pointer.x - options.pressX - pan.dx) / zoom;
    const oy = (pointer.y - options.pressY - pan.dy) / zoom;
    if (Number.isFinite(ox) && Number.isFinite(oy)) {
      let x = startBox.x + ox;
      let y = startBox.y + oy;
      if (options.snap) {
        neighbours ??= snapNeighbours(new Set(ids));
        const snapped = computeSnap({ ...startBox, x, y }, neighbours, SNAP_PX / zoom);
        x = snapped.x;
        y = snapped.y;
        useSnapStore.getState().setGuides(snapped.guides);
      }
      offset = { dx: x - startBox.x, dy: y - startBox.y };
    } else if (!whole) return;
    const at = whole ? round : (v: number) => v;
    useCardStore.getState().moveManyTo(
      ids.map((id) => ({ id, x: at(starts.get(id)!.x + offset.dx), y: at(starts.get(id)!.y + offset.dy) })),
      takeHeldHeightFits(),
    );
    const cx = grabbedBox.x + grabbedBox.width / 2 + offset.dx;
    const cy = grabbedBox.y + grabbedBox.height / 2 + offset.dy;
    useDropTarget.getState().set(sectionAtPoint(cx, cy, useSectionStore.getState().sections.values()));
  };
  // The move of a frame is written in its input phase, before the board draws anything.
  const job = boardFrames.job('input', () => update());
  const schedule = job.mark;

  const move = (x: number, y: number) => {
    if (ended || !Number.isFinite(x) || !Number.isFinite(y)) return;
    pointer = { x, y };
    if (!moved) {
      if (Math.abs(x - options.pressX) < DRAG_MIN_PX && Math.abs(y - options.pressY) < DRAG_MIN_PX) return;
      moved = true;
      document.body.classList.add(DRAGGING_CLASS);
      options.onStart?.();
      stopHoldingFits = holdHeightFits(schedule);
      autoPan = startEdgeAutoPan((dx, dy) => {
        pan = { dx: pan.dx + dx, dy: pan.dy + dy };
        schedule();
      });
    }
    autoPan?.update(x, y);
    schedule();
  };

  return {
    get moved() {
      return moved;
    },
    move,
    end(release) {
      if (ended) return moved;
      if (release) move(release.x, release.y);
      ended = true;
      autoPan?.stop();
      autoPan = null;
      job.stop();
      stopHoldingFits?.();
      // The last move, the rounding and the fits held since the last frame go to the store as one update.
      if (moved) update(true);
      document.body.classList.remove(DRAGGING_CLASS);
      useSnapStore.getState().clear();
      useDropTarget.getState().set(null);
      if (!moved) return false;
      const now = useCardStore.getState().placements;
      const cards: PlacementMove[] = [];
      for (const [id, from] of starts) {
        const p = now.get(id);
        if (p && (p.x !== from.x || p.y !== from.y))
          cards.push({ id, fromX: from.x, fromY: from.y, toX: p.x, toY: p.y });
      }
      if (cards.length > 0) pushHistory({ kind: 'movePlacements', cards });
      return true;
    },
  };
}
