// The board: fills the page root under the toolbar and panels and stacks its layers, lowest first: dot
// grid, world layer (section frames, vector links, live cards), drawing surface of painted cards, and the
// performance line. Gestures, painted-card presses, box selection, board keys, link drafting and library
// drops attach to the board element.

import { useLayoutEffect, useRef, useState, type RefObject, type UIEvent } from 'react';
import { LinkRenderer } from '../link';
import { SectionRenderer } from '../section';
import { useEditingStore, useUiStore } from '../session';
import { panelsWidth, CanvasLayer, DotGridLayer, useCanvasTiers, useWorldTransform } from '../canvas';
import { CardView } from './card/CardView';
import { PerfHud, type HudCounts } from './PerfHud';
import { HoverTitle } from './interaction/HoverTitle';
import {
  onBoardContextMenu,
  onLinkContextMenu,
  onSectionContextMenu,
  onSectionEditLabel,
} from './interaction/boardContextMenus';
import { onLibraryDragOver, onLibraryDrop } from './interaction/libraryDropHandlers';
import { SnapGuides } from './interaction/SnapGuides';
import { useBoxSelect } from './interaction/useBoxSelect';
import { useCanvasKeyboard } from './interaction/useCanvasKeyboard';
import { useCanvasTierPointer } from './interaction/useCanvasTierPointer';
import { useGestures } from './interaction/useGestures';
import { useLinkDraftGlobal } from './interaction/useLinkDraftGlobal';
import './board.css';

/** The links' list of cards in the low tier, where they draw none: a pan there renders them nothing. */
const NONE: readonly string[] = [];

export interface BoardSize {
  readonly w: number;
  readonly h: number;
}

/** The board element's client size, followed by a resize observer. */
export function useBoardSize(board: RefObject<HTMLElement | null>): BoardSize {
  const [size, setSize] = useState<BoardSize>({ w: 0, h: 0 });
  useLayoutEffect(() => {
    const element = board.current;
    if (!element) return;
    const read = () =>
      setSize((prev) =>
        prev.w === element.clientWidth && prev.h === element.clientHeight
          ? prev
          : { w: element.clientWidth, h: element.clientHeight },
      );
    read();
    const observer = new ResizeObserver(read);
    observer.observe(element);
    return () => observer.disconnect();
  }, [board]);
  return size;
}

/** The width the open panels leave for choosing live cards; never below 0. */
export function useEffectiveWidth(boardW: number): number {
  const panels = useUiStore(panelsWidth);
  return Math.max(0, boardW - panels);
}

/**
 * Only the camera moves the board. The web view scrolls even a box that hides its overflow to show a
 * focused element or a caret, which would shift the live cards away from the painted ones.
 */
function keepBoardUnscrolled(event: UIEvent<HTMLDivElement>): void {
  const board = event.currentTarget;
  if (board.scrollTop !== 0) board.scrollTop = 0;
  if (board.scrollLeft !== 0) board.scrollLeft = 0;
}

export function InfiniteCanvas() {
  const board = useRef<HTMLDivElement>(null);
  const world = useRef<HTMLDivElement>(null);
  const size = useBoardSize(board);
  const effectiveW = useEffectiveWidth(size.w);
  const editingId = useEditingStore((s) => s.editingCardId);
  const { visibleIds, closeIds, farCount, highTier } = useCanvasTiers({ effectiveW, sizeH: size.h, editingId });
  const counts = useRef<HudCounts>({ live: 0, painted: 0 });
  counts.current = { live: closeIds.length, painted: farCount };
  useWorldTransform(world);
  // Registration order matters: the space-bar pan sees a press before the painted-card press does.
  const panning = useGestures(board);
  const overPainted = useCanvasTierPointer(board);
  useCanvasKeyboard();
  useLinkDraftGlobal(board);
  const box = useBoxSelect();

  return (
    <div
      ref={board}
      className="vellora-canvas"
      style={{
        position: 'absolute',
        inset: 0,
        overflow: 'hidden',
        touchAction: 'none',
        cursor: panning ? 'grabbing' : overPainted ? 'grab' : undefined,
      }}
      onPointerDown={box.onPointerDownEmpty}
      onPointerMove={box.onContainerPointerMove}
      onPointerUp={box.onContainerPointerUp}
      onPointerCancel={box.onContainerPointerUp}
      onLostPointerCapture={box.onContainerPointerUp}
      onDragOver={onLibraryDragOver}
      onDrop={onLibraryDrop}
      onContextMenu={onBoardContextMenu}
      onScroll={keepBoardUnscrolled}
    >
      <DotGridLayer size={size} />
      <div
        ref={world}
        className={editingId !== null ? 'vellora-world is-focus-mode' : 'vellora-world'}
        style={{ position: 'absolute', left: 0, top: 0, width: 0, height: 0, transformOrigin: '0 0' }}
      >
        <SectionRenderer onEditLabel={onSectionEditLabel} onContextMenu={onSectionContextMenu} />
        <LinkRenderer
          visibleCardIds={highTier ? visibleIds : NONE}
          highTier={highTier}
          onContextMenu={onLinkContextMenu}
        />
        {closeIds.map((id) => (
          <CardView key={id} cardId={id} />
        ))}
        <SnapGuides />
      </div>
      <CanvasLayer size={size} focusMode={editingId !== null} />
      <HoverTitle />
      {box.boxRect && (
        <div
          className="vellora-box-select"
          style={{ left: box.boxRect.x, top: box.boxRect.y, width: box.boxRect.w, height: box.boxRect.h }}
        />
      )}
      <PerfHud counts={counts} />
    </div>
  );
}
