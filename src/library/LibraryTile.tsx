import { memo, type DragEvent, type MouseEvent } from 'react';
import { LIBRARY_DRAG_IDS_MIME, LIBRARY_DRAG_MIME } from '../canvas';
import { useCardStore } from '../store';
import { extractCardTags } from '../tag';
import { useLibrarySelection } from './librarySelection';
import { previewBody } from './libraryRows';
import { IconLock } from '../lib';

const MAX_TAG_CHIPS = 4;

export interface SelectModifiers {
  readonly ctrl: boolean;
  readonly shift: boolean;
}

export interface LibraryTileProps {
  readonly id: string;
  readonly md: string;
  readonly inBoard: boolean;
  /** Changes with every change of the card, its tags included. */
  readonly updatedAt: number;
  readonly selected: boolean;
  readonly onContextMenu: (id: string, x: number, y: number) => void;
  readonly onSelectClick: (id: string, mods: SelectModifiers) => void;
  readonly onOpen: (id: string, inBoard: boolean) => void;
}

/** The ids a tile's drag carries: the selected unplaced cards when it is one of several selected. */
export function draggedIds(id: string): string[] {
  const selected = useLibrarySelection.getState().selectedIds;
  if (!selected.has(id) || selected.size < 2) return [id];
  const placements = useCardStore.getState().placements;
  return [...selected].filter((s) => !placements.has(s));
}

export const LibraryTile = memo(function LibraryTile(props: LibraryTileProps) {
  const { id, md, inBoard, selected } = props;
  const { title, body } = previewBody(md);
  // Tags are read from the snapshot at render time: thousands of tiles must not each subscribe.
  const card = useCardStore.getState().cards.get(id);
  const tags = card ? extractCardTags(card) : [];

  const onClick = (e: MouseEvent) => {
    if (e.ctrlKey || e.metaKey || e.shiftKey) {
      e.preventDefault();
      props.onSelectClick(id, { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey });
      return;
    }
    props.onOpen(id, inBoard);
  };
  const onDragStart = (e: DragEvent) => {
    if (inBoard) {
      e.preventDefault();
      return;
    }
    e.dataTransfer.setData(LIBRARY_DRAG_IDS_MIME, JSON.stringify(draggedIds(id)));
    e.dataTransfer.setData(LIBRARY_DRAG_MIME, id);
    e.dataTransfer.setData('text/plain', id);
    e.dataTransfer.effectAllowed = 'copyMove';
  };

  const cls = ['vellora-library-tile', inBoard ? 'is-in-board' : 'is-draggable', selected && 'is-selected']
    .filter(Boolean)
    .join(' ');
  return (
    <div
      className={cls}
      data-card-id={id}
      draggable={!inBoard}
      title={inBoard ? '已在白板上 — 不可拖曳,點擊跳到該卡' : '點擊全螢幕編輯,或拖到白板'}
      onClick={onClick}
      onDragStart={onDragStart}
      onContextMenu={(e) => {
        e.preventDefault();
        props.onContextMenu(id, e.clientX, e.clientY);
      }}
    >
      <label
        className="vellora-library-tile-check"
        title="選取(Shift 點選一整段、Ctrl 點選加減)"
        onClick={(e) => e.stopPropagation()}
      >
        <input type="checkbox" checked={selected} onChange={() => useLibrarySelection.getState().toggle(id)} />
      </label>
      <div className={title ? 'vellora-library-tile-title' : 'vellora-library-tile-title is-blank'}>
        {title || '(空白卡片)'}
      </div>
      {body && <div className="vellora-library-tile-body">{body}</div>}
      <div className="vellora-library-tile-foot">
        <div className="vellora-library-tile-tags">
          {tags.slice(0, MAX_TAG_CHIPS).map((t) => (
            <span key={t} className="vellora-library-tile-tag">
              #{t}
            </span>
          ))}
          {tags.length > MAX_TAG_CHIPS && (
            <span className="vellora-library-tile-tag is-more">+{tags.length - MAX_TAG_CHIPS}</span>
          )}
        </div>
        {inBoard && (
          <span className="vellora-library-tile-badge">
            <IconLock className="vellora-library-tile-lock" width={10} height={10} />
            板上
          </span>
        )}
      </div>
    </div>
  );
});
