import { memo, useEffect, useRef, useState, type CSSProperties, type MouseEvent, type PointerEvent } from 'react';
import {
  useCameraStore,
  boardFrames,
  useDropTarget,
  useLinkDraft,
  flushNudgeHistory,
  applyResize,
  cursorFor,
  type ResizeDirection,
} from '../canvas';
import { pushHistory } from '../history';
import { useCardStore, useSectionStore, type Box, type Section } from '../store';
import { hexWithAlpha } from './sectionColour';
import { SectionHeader } from './SectionHeader';

export const DRAG_THRESHOLD = 4;
export const MIN_W = 120;
export const MIN_H = 80;
export const MAX_WH = 200_000;
export const TOP_STRIP = 28;
export const SIDE_STRIP = 12;
const LIMITS = { minW: MIN_W, minH: MIN_H, maxW: MAX_WH, maxH: MAX_WH };

const HANDLES: readonly (readonly [ResizeDirection, CSSProperties])[] = [
  ['n', { left: 12, right: 12, top: -3, height: 8 }],
  ['s', { left: 12, right: 12, bottom: -3, height: 8 }],
  ['e', { top: 12, bottom: 12, right: -3, width: 8 }],
  ['w', { top: 12, bottom: 12, left: -3, width: 8 }],
  ['nw', { left: -4, top: -4, width: 16, height: 16 }],
  ['ne', { right: -4, top: -4, width: 16, height: 16 }],
  ['sw', { left: -4, bottom: -4, width: 16, height: 16 }],
  ['se', { right: -4, bottom: -4, width: 16, height: 16 }],
];

/** Window-wide move, release and cancel listeners for one gesture; answers their removal. */
function followPointer(onMove: (e: globalThis.PointerEvent) => void, onEnd: () => void): () => void {
  const end = () => {
    remove();
    onEnd();
  };
  const remove = () => {
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', end);
    window.removeEventListener('pointercancel', end);
  };
  window.addEventListener('pointermove', onMove);
  window.addEventListener('pointerup', end);
  window.addEventListener('pointercancel', end);
  return remove;
}

export interface SectionFrameProps {
  section: Section;
  onLabelDoubleClick: (id: string) => void;
  onContextMenu?: (section: Section, e: MouseEvent) => void;
}

export const SectionFrame = memo(function SectionFrame({
  section,
  onLabelDoubleClick,
  onContextMenu,
}: SectionFrameProps) {
  const draftHover = useLinkDraft((s) => s.hoverTargetId === section.id);
  const dropTarget = useDropTarget((s) => s.sectionId === section.id);
  const [dragging, setDragging] = useState(false);
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  const startDrag = (e: PointerEvent) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    flushNudgeHistory();
    const id = section.id;
    const members = useSectionStore.getState().beginMoveSection(id);
    const press = { x: e.clientX, y: e.clientY };
    let last = press;
    let pending: { x: number; y: number } | null = null;
    let started = false;
    let total = { dx: 0, dy: 0 };
    const apply = () => {
      if (!pending) return;
      const z = useCameraStore.getState().zoom;
      const dx = (pending.x - last.x) / z;
      const dy = (pending.y - last.y) / z;
      if (dx === 0 && dy === 0) return;
      last = pending;
      total = { dx: total.dx + dx, dy: total.dy + dy };
      useSectionStore.getState().shiftSection(id, dx, dy);
      if (members.length > 0) useCardStore.getState().batchMove(members, dx, dy);
    };
    const frame = boardFrames.job('input', apply);
    const unfollow = followPointer(
      (move) => {
        if (!started) {
          if (Math.abs(move.clientX - press.x) <= DRAG_THRESHOLD && Math.abs(move.clientY - press.y) <= DRAG_THRESHOLD)
            return;
          started = true;
          setDragging(true);
        }
        pending = { x: move.clientX, y: move.clientY };
        frame.mark();
      },
      () => {
        stop.current = null;
        frame.stop();
        apply();
        setDragging(false);
        if (total.dx !== 0 || total.dy !== 0) {
          pushHistory({ kind: 'shiftSection', id, dx: total.dx, dy: total.dy, cardIds: members });
        }
      },
    );
    // A frame unmounted mid-drag leaves the board's frames too.
    stop.current = () => {
      unfollow();
      frame.stop();
    };
  };

  const startResize = (direction: ResizeDirection) => (e: PointerEvent) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    flushNudgeHistory();
    const id = section.id;
    const press = { x: e.clientX, y: e.clientY };
    const before: Box = { x: section.x, y: section.y, width: section.width, height: section.height };
    stop.current = followPointer(
      (move) => {
        const z = useCameraStore.getState().zoom;
        const box = applyResize(before, direction, (move.clientX - press.x) / z, (move.clientY - press.y) / z, LIMITS);
        useSectionStore.getState().resizeSection(id, box.x, box.y, box.width, box.height);
      },
      () => {
        stop.current = null;
        const now = useSectionStore.getState().sections.get(id);
        if (!now) return;
        const after: Box = { x: now.x, y: now.y, width: now.width, height: now.height };
        if (
          after.x !== before.x ||
          after.y !== before.y ||
          after.width !== before.width ||
          after.height !== before.height
        ) {
          pushHistory({ kind: 'resizeSection', id, before, after });
        }
      },
    );
  };

  const contextMenu = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    onContextMenu?.(section, e);
  };

  const startLink = (e: PointerEvent) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    e.preventDefault();
    useLinkDraft.getState().start(section.id, 'section', section.x + section.width / 2, section.y + section.height / 2);
  };

  const outline = draftHover
    ? '3px solid var(--ko-accent)'
    : dropTarget
      ? `2px solid ${section.color}`
      : `1px solid ${hexWithAlpha(section.color, 0.3)}`;
  const strip: CSSProperties = { position: 'absolute', pointerEvents: 'auto', cursor: dragging ? 'grabbing' : 'grab' };
  return (
    <div
      className="vellora-section"
      data-section={section.id}
      style={{
        position: 'absolute',
        left: section.x,
        top: section.y,
        width: section.width,
        height: section.height,
        borderRadius: 18,
        background: hexWithAlpha(section.color, 0.08),
        outline,
        outlineOffset: draftHover || dropTarget ? 2 : 0,
        zIndex: -1,
        pointerEvents: 'none',
        transition: 'opacity 180ms ease',
        ...(dragging ? { opacity: 0.85 } : {}),
      }}
    >
      {(
        [
          { left: 0, right: 0, top: 0, height: TOP_STRIP },
          { left: 0, right: 0, bottom: 0, height: SIDE_STRIP },
          { left: 0, top: TOP_STRIP, bottom: SIDE_STRIP, width: SIDE_STRIP },
          { right: 0, top: TOP_STRIP, bottom: SIDE_STRIP, width: SIDE_STRIP },
        ] as const
      ).map((place, i) => (
        <div key={i} style={{ ...strip, ...place }} onPointerDown={startDrag} onContextMenu={contextMenu} />
      ))}
      {HANDLES.map(([direction, place]) => (
        <div
          key={direction}
          style={{ position: 'absolute', pointerEvents: 'auto', cursor: cursorFor(direction), ...place }}
          onPointerDown={startResize(direction)}
        />
      ))}
      <SectionHeader
        label={section.label}
        color={section.color}
        width={section.width}
        isDragging={dragging}
        onPointerDown={startDrag}
        onContextMenu={contextMenu}
        onLabelDoubleClick={() => onLabelDoubleClick(section.id)}
        onConnectionDown={startLink}
      />
    </div>
  );
});
