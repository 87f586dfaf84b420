import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { searchCardRef } from './cardRefs';
import { filterSlashItems } from './slashItems';
import { SlashIcon } from './SlashIcon';

interface MenuProps {
  pos: { x: number; y: number };
  filter: string;
  active: number;
  onHover(i: number): void;
  onPick(i: number): void;
}

interface Row {
  key: string;
  content: ReactNode;
}

/** A list of rows drawn over the page; a press on a row picks it without taking the editor's caret. */
function MenuPopup({
  kind,
  left,
  top,
  empty,
  rows,
  active,
  onHover,
  onPick,
}: Omit<MenuProps, 'pos' | 'filter'> & { kind: string; left: number; top: number; empty: string; rows: Row[] }) {
  return createPortal(
    <div className={`vellora-${kind}-menu`} style={{ left, top }}>
      {rows.length === 0 && <div className="vellora-slash-empty">{empty}</div>}
      {rows.map((row, i) => (
        <button
          key={row.key}
          type="button"
          className={i === active ? `vellora-${kind}-item is-active` : `vellora-${kind}-item`}
          onMouseEnter={() => onHover(i)}
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(i);
          }}
        >
          {row.content}
        </button>
      ))}
    </div>,
    document.body,
  );
}

export function SlashMenu({ pos, filter, ...rest }: MenuProps) {
  const rows = filterSlashItems(filter).map((row) => ({
    key: row.id,
    content: (
      <>
        <SlashIcon className="vellora-slash-icon" icon={row.icon} />
        <span className="vellora-slash-label">{row.label}</span>
      </>
    ),
  }));
  return (
    <MenuPopup
      kind="slash"
      left={Math.min(pos.x, window.innerWidth - 248)}
      top={Math.min(pos.y, window.innerHeight - 328)}
      empty="沒有符合的項目"
      rows={rows}
      {...rest}
    />
  );
}

export function CardRefMenu({ pos, filter, ...rest }: MenuProps) {
  const rows = searchCardRef(filter).map((row) => ({
    key: row.id,
    content: (
      <>
        <span className="vellora-cardref-id">{row.id.slice(0, 6)}</span>
        <span className="vellora-cardref-label">{row.label}</span>
      </>
    ),
  }));
  return (
    <MenuPopup
      kind="cardref"
      left={Math.min(pos.x, window.innerWidth - 288)}
      top={Math.min(pos.y, window.innerHeight - 308)}
      empty="沒有符合的卡片"
      rows={rows}
      {...rest}
    />
  );
}
