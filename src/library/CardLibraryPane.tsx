import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { jumpToCard } from '../canvas';
import { deleteCards } from '../actions';
import { newCardMd, newQuestionSetMd, useCardStore } from '../store';
import { useUiStore } from '../session';
import { useLibrarySelection } from './librarySelection';
import {
  libraryCounts,
  filterRows,
  orderedRows,
  rangeIds,
  TILE_BATCH,
  type LibraryCounts,
  type LibraryFilter,
  type LibraryRow,
} from './libraryRows';
import { LibraryTile, type SelectModifiers } from './LibraryTile';
import { LibraryTileMenu, type TileMenu } from './LibraryTileMenu';
import { rowWindow, useScrollView } from '../lib';

/** Card store changes are folded into one recomputation per this time. */
export const RECOMPUTE_MS = 300;
const TILE_MIN_W = 150;
const TILE_GAP = 8;
const TILE_H = 148;

const FILTERS: readonly (readonly [LibraryFilter, string])[] = [
  ['all', '全部'],
  ['unplaced', '庫裡'],
  ['placed', '板上'],
  ['questions', '問題集'],
];

/** A counter that steps at most once per interval after card store changes. */
export function useThrottledCardTick(): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    let timer: number | null = null;
    const unsubscribe = useCardStore.subscribe(() => {
      timer ??= window.setTimeout(() => {
        timer = null;
        setTick((t) => t + 1);
      }, RECOMPUTE_MS);
    });
    return () => {
      unsubscribe();
      if (timer !== null) window.clearTimeout(timer);
    };
  }, []);
  return tick;
}

function addLibraryCard(md: string): void {
  const now = Date.now();
  const id = crypto.randomUUID();
  useCardStore.getState().addCardOnly({ id, md, metadata: {}, createdAt: now, updatedAt: now });
  useUiStore.getState().setFullscreenCardId(id);
}

function openCard(id: string, inBoard: boolean): void {
  if (inBoard) jumpToCard(id, false);
  else useUiStore.getState().setFullscreenCardId(id);
}

export function LibrarySelectionBar({ visibleIds }: { visibleIds: readonly string[] }) {
  const selected = useLibrarySelection((s) => s.selectedIds);
  if (selected.size === 0) return null;
  const allShown = visibleIds.length > 0 && visibleIds.every((id) => selected.has(id));
  const selection = useLibrarySelection.getState();
  return (
    <div className="vellora-library-selbar">
      <span className="vellora-library-selbar-count">已選 {selected.size} 張</span>
      <button
        type="button"
        className="vellora-library-selbar-btn"
        onClick={() => (allShown ? selection.clear() : selection.set(visibleIds, visibleIds.at(-1) ?? null))}
      >
        {allShown ? '取消全選' : '全選'}
      </button>
      <button type="button" className="vellora-library-selbar-btn" onClick={() => selection.clear()}>
        取消
      </button>
      <button
        type="button"
        className="vellora-library-selbar-btn is-danger"
        onClick={() => {
          deleteCards([...selected]);
          selection.clear();
        }}
      >
        刪除
      </button>
    </div>
  );
}

export function CardLibraryPane() {
  const [filter, setFilter] = useState<LibraryFilter>('all');
  const [query, setQuery] = useState('');
  const [limit, setLimit] = useState(TILE_BATCH);
  const [menu, setMenu] = useState<TileMenu | null>(null);
  const tick = useThrottledCardTick();
  const selected = useLibrarySelection((s) => s.selectedIds);

  const ordered = useMemo((): readonly LibraryRow[] => {
    void tick;
    const { cards, placements } = useCardStore.getState();
    return orderedRows(cards.values(), (id) => placements.has(id));
  }, [tick]);
  const rows = useMemo(() => filterRows(ordered, filter, query), [ordered, filter, query]);
  // The counts ignore the filter and the search, so typing does not recount them.
  const counts = useMemo((): LibraryCounts => {
    void tick;
    const { cards, placements } = useCardStore.getState();
    return libraryCounts(cards.values(), (id) => placements.has(id));
  }, [tick]);

  useEffect(() => {
    const cards = useCardStore.getState().cards;
    useLibrarySelection.getState().keepOnly((id) => cards.has(id));
  }, [rows]);
  useEffect(() => () => useLibrarySelection.getState().clear(), []);

  const shown = useMemo(() => rows.slice(0, limit), [rows, limit]);
  const shownIds = useMemo(() => shown.map((r) => r.card.id), [shown]);
  const shownIdsRef = useRef(shownIds);
  useEffect(() => {
    shownIdsRef.current = shownIds;
  }, [shownIds]);

  const onSelectClick = useCallback((id: string, mods: SelectModifiers) => {
    const selection = useLibrarySelection.getState();
    if (mods.shift && selection.anchorId !== null) {
      const range = rangeIds(shownIdsRef.current, selection.anchorId, id);
      selection.set([...selection.selectedIds, ...range]);
    } else selection.toggle(id);
  }, []);
  const onContextMenu = useCallback((id: string, x: number, y: number) => setMenu({ id, x, y }), []);
  const closeMenu = useCallback(() => setMenu(null), []);

  const scroller = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
  }, [filter, query]);
  const view = useScrollView(scroller);
  const columns = Math.max(1, Math.floor((view.width + TILE_GAP) / (TILE_MIN_W + TILE_GAP)));
  const rowCount = Math.ceil(shown.length / columns);
  const win = rowWindow(view, rowCount, TILE_H + TILE_GAP);
  const colW = `((100% - ${(columns - 1) * TILE_GAP}px) / ${columns})`;

  const changeFilter = (next: LibraryFilter) => {
    setFilter(next);
    setLimit(TILE_BATCH);
  };
  const more = rows.length - shown.length;

  return (
    <div className="vellora-library-pane">
      <div className="vellora-library-actionbar">
        <button type="button" className="vellora-library-add-btn" onClick={() => addLibraryCard(newCardMd())}>
          + 卡片
        </button>
        <button
          type="button"
          className="vellora-library-add-btn is-question"
          title="建一張問題集:先列出你對這個領域的疑問,之後把回答它的卡片指進來"
          onClick={() => addLibraryCard(newQuestionSetMd())}
        >
          + 問題集
        </button>
        <button
          type="button"
          className="vellora-library-import-btn"
          title="匯入卡片(從檔案 / 文字)"
          onClick={() => useUiStore.getState().setImportOpen(true)}
        >
          匯入
        </button>
        <input
          className="vellora-library-search"
          placeholder="搜尋卡片內容…"
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setLimit(TILE_BATCH);
          }}
        />
      </div>
      <LibrarySelectionBar visibleIds={shownIds} />
      <div className="vellora-library-tabs">
        {FILTERS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={filter === id ? 'vellora-library-tab is-active' : 'vellora-library-tab'}
            onClick={() => changeFilter(id)}
          >
            {label} ({counts[id]})
          </button>
        ))}
      </div>
      <div className="vellora-library-hint">不在白板的卡片可拖到白板上;勾選多張可以一次拖、一次刪</div>
      <div ref={scroller} className="vellora-library-scroll">
        {shown.length === 0 ? (
          <div className="vellora-sidebar-empty">沒有卡片</div>
        ) : (
          <div className="vellora-library-grid" style={{ height: rowCount * (TILE_H + TILE_GAP) }}>
            {shown.slice(win.first * columns, win.last * columns).map((row, i) => {
              const index = win.first * columns + i;
              const col = index % columns;
              const line = Math.floor(index / columns);
              return (
                <div
                  key={row.card.id}
                  className="vellora-library-cell"
                  style={{
                    top: line * (TILE_H + TILE_GAP),
                    left: `calc(${col} * (${colW} + ${TILE_GAP}px))`,
                    width: `calc${colW}`,
                    height: TILE_H,
                  }}
                >
                  <LibraryTile
                    id={row.card.id}
                    md={row.card.md}
                    inBoard={row.inBoard}
                    updatedAt={row.card.updatedAt}
                    selected={selected.has(row.card.id)}
                    onContextMenu={onContextMenu}
                    onSelectClick={onSelectClick}
                    onOpen={openCard}
                  />
                </div>
              );
            })}
          </div>
        )}
        {more > 0 && (
          <button type="button" className="vellora-library-more-btn" onClick={() => setLimit((l) => l + TILE_BATCH)}>
            顯示更多(還有 {more} 張)
          </button>
        )}
      </div>
      {menu && <LibraryTileMenu menu={menu} onClose={closeMenu} />}
    </div>
  );
}
