import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { worldToScreen, currentCamera, useCameraStore, boardFrames, visibleH } from '../canvas';
import { aiUnavailableHint, isAiReady } from '../ai';
import { storedBoxOf, useCardStore } from '../store';
import { useSelectionStore, useUiStore } from '../session';
import { ColorSwatchRow } from './ColorSwatchRow';
import { alignTargets, distributeTargets, type Alignment, type Axis, type LayoutBox } from './layout';
import { applyMoves, colourCards, copyNotes } from './selectionActions';
import { SelectionMenu } from './SelectionMenu';
import {
  appToast,
  useWindowPlacement,
  IconAi,
  IconAlignBottom,
  IconAlignHCenter,
  IconAlignLeft,
  IconAlignRight,
  IconAlignTop,
  IconAlignVMiddle,
  IconCopy,
  IconMore,
  IconPalette,
  IconSection,
  IconSpreadX,
  IconSpreadY,
} from '../lib';

type Popover = 'layout' | 'color' | 'more' | null;

/** The selected placed cards as the board draws them, in selection order. */
export function selectedBoxes(ids: readonly string[]): LayoutBox[] {
  const placements = useCardStore.getState().placements;
  const boxes: LayoutBox[] = [];
  for (const id of ids) {
    const p = placements.get(id);
    if (p) boxes.push({ id, x: p.x, y: p.y, width: p.width, height: visibleH(p) });
  }
  return boxes;
}

const ALIGN_ROWS: readonly (readonly [
  string,
  readonly (readonly [typeof IconAlignLeft, string, Alignment | Axis])[],
])[] = [
  [
    '水平對齊',
    [
      [IconAlignLeft, '靠左', 'left'],
      [IconAlignHCenter, '水平置中', 'hcenter'],
      [IconAlignRight, '靠右', 'right'],
    ],
  ],
  [
    '垂直對齊',
    [
      [IconAlignTop, '靠上', 'top'],
      [IconAlignVMiddle, '垂直置中', 'vmiddle'],
      [IconAlignBottom, '靠下', 'bottom'],
    ],
  ],
  [
    '均分',
    [
      [IconSpreadX, '水平均分(≥3)', 'x'],
      [IconSpreadY, '垂直均分(≥3)', 'y'],
    ],
  ],
];

function layout(ids: readonly string[], how: Alignment | Axis): void {
  const boxes = selectedBoxes(ids);
  applyMoves(how === 'x' || how === 'y' ? distributeTargets(boxes, how) : alignTargets(boxes, how));
}

/** The selection's horizontal middle and top edge in world units, or null when none of it is placed. Read from
 * the spatial index, which follows the placements before any render: a drag or a box selection changes them
 * every frame, and thousands of hashed store look-ups a frame would cost milliseconds. */
function useSelectionTop(selected: ReadonlySet<string>): { x: number; y: number } | null {
  const placements = useCardStore((s) => s.placements);
  return useMemo(() => {
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    for (const id of selected) {
      const box = storedBoxOf(id);
      if (!box) continue;
      minX = Math.min(minX, box.minX);
      minY = Math.min(minY, box.minY);
      maxX = Math.max(maxX, box.maxX);
    }
    return minX === Infinity ? null : { x: (minX + maxX) / 2, y: minY };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the index follows the placements
  }, [selected, placements]);
}

/**
 * The board's top-left corner in the window, read when the toolbar appears and on a window resize: reading it
 * on every camera frame would force a layout in the middle of a drag.
 */
function useBoardOrigin(shown: boolean): { left: number; top: number } {
  const [origin, setOrigin] = useState({ left: 0, top: 0 });
  useLayoutEffect(() => {
    if (!shown) return;
    const read = () => {
      const r = document.querySelector('.vellora-canvas')?.getBoundingClientRect();
      if (r) setOrigin((o) => (o.left === r.left && o.top === r.top ? o : { left: r.left, top: r.top }));
    };
    read();
    window.addEventListener('resize', read);
    return () => window.removeEventListener('resize', read);
  }, [shown]);
  return origin;
}

/**
 * Keeps the toolbar centred 56 px above the selection's top, placed in the overlay phase of the board's frame
 * with that frame's camera: a pan or a zoom renders nothing here.
 */
function useFollowSelection(
  toolbar: RefObject<HTMLDivElement | null>,
  top: { x: number; y: number } | null,
  board: { left: number; top: number },
  shown: boolean,
): void {
  useLayoutEffect(() => {
    const element = toolbar.current;
    if (!element || !top || !shown) return;
    const place = () => {
      const point = worldToScreen(top.x, top.y, currentCamera());
      element.style.left = `${point.x + board.left}px`;
      element.style.top = `${Math.max(56, point.y + board.top - 56)}px`;
    };
    place();
    const job = boardFrames.job('overlays', place);
    const unsubscribe = useCameraStore.subscribe(job.mark);
    return () => {
      unsubscribe();
      job.stop();
    };
  }, [toolbar, top, board, shown]);
}

const POPOVER_PLACEMENT = { gap: 6, align: 'center' } as const;

export function MultiSelectToolbar() {
  const selected = useSelectionStore((s) => s.selectedIds);
  const ids = useMemo(() => [...selected], [selected]);
  const top = useSelectionTop(selected);
  const [popover, setPopover] = useState<Popover>(null);
  const ref = useRef<HTMLDivElement>(null);
  const pop = useRef<HTMLDivElement>(null);
  const shown = ids.length >= 2 && top !== null;
  const board = useBoardOrigin(shown);
  // The toolbar is placed first: its popover is placed against it.
  useFollowSelection(ref, top, board, shown);
  useWindowPlacement(pop, () => ref.current?.getBoundingClientRect() ?? null, POPOVER_PLACEMENT);

  useEffect(() => {
    if (!shown || popover === null) return;
    const onDown = (e: MouseEvent) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      setPopover(null);
    };
    const timer = window.setTimeout(() => window.addEventListener('mousedown', onDown), 0);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener('mousedown', onDown);
    };
  }, [shown, popover]);

  if (!shown) return null;
  const n = ids.length;
  const toggle = (which: Popover) => setPopover((p) => (p === which ? null : which));
  return (
    <div
      ref={ref}
      className="vellora-multiselect-toolbar"
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.stopPropagation()}
    >
      <button
        type="button"
        className="vellora-mst-btn"
        title={`問 AI(用這 ${n} 張卡當參考)`}
        onClick={() => {
          if (!isAiReady()) {
            appToast(aiUnavailableHint(), 'error');
            return;
          }
          setPopover(null);
          useUiStore.getState().setAskAiMultiIds(ids);
        }}
      >
        <IconAi width={18} height={18} />
      </button>
      <button type="button" className="vellora-mst-btn" title="排版" onClick={() => toggle('layout')}>
        <IconSection width={18} height={18} />
      </button>
      <button type="button" className="vellora-mst-btn" title="批次染色" onClick={() => toggle('color')}>
        <IconPalette width={18} height={18} />
      </button>
      <button
        type="button"
        className="vellora-mst-btn"
        title={`複製 ${n} 張卡的筆記(不含原文區),貼進 Word 直接用`}
        onClick={() => {
          setPopover(null);
          void copyNotes(ids);
        }}
      >
        <IconCopy className="vellora-mst-glyph" width={18} height={18} />
      </button>
      <button
        type="button"
        className="vellora-mst-btn"
        title="更多(摘要 / 匯出 / 標籤 / 刪除)"
        onClick={() => toggle('more')}
      >
        <IconMore width={18} height={18} />
      </button>
      {popover === 'color' && (
        <div ref={pop} className="vellora-mst-popover">
          <div className="vellora-mst-pop-label">批次染色</div>
          <ColorSwatchRow
            className="vellora-mst-colors"
            onPick={(color) => {
              colourCards(ids, color);
              setPopover(null);
            }}
          />
        </div>
      )}
      {popover === 'layout' && (
        <div ref={pop} className="vellora-mst-popover">
          {ALIGN_ROWS.map(([label, buttons]) => (
            <div key={label} className="vellora-mst-row">
              <span className="vellora-mst-pop-label">{label}</span>
              {buttons.map(([Glyph, title, how]) => (
                <button
                  key={title}
                  type="button"
                  className="vellora-mst-layout-btn"
                  title={title}
                  onClick={() => layout(ids, how)}
                >
                  <Glyph width={16} height={16} />
                </button>
              ))}
            </div>
          ))}
        </div>
      )}
      {popover === 'more' && (
        <div ref={pop} className="vellora-context-menu vellora-mst-menu" role="menu">
          <SelectionMenu ids={ids} onClose={() => setPopover(null)} />
        </div>
      )}
    </div>
  );
}
