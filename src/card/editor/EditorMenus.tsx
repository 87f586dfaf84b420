import { useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { searchCardRef } from './cardRefs';
import { filterSlashItems } from './slashItems';
import { SlashIcon } from './SlashIcon';
import { pointAnchor, useWindowPlacement } from '../../lib';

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
  pos,
  empty,
  rows,
  active,
  onHover,
  onPick,
}: Omit<MenuProps, 'filter'> & { kind: string; empty: string; rows: Row[] }) {
  const ref = useRef<HTMLDivElement>(null);
  useWindowPlacement(ref, pointAnchor(pos.x, pos.y));
  return createPortal(
    <div ref={ref} className={`vellora-${kind}-menu`}>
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
  return <MenuPopup kind="slash" pos={pos} empty="沒有符合的項目" rows={rows} {...rest} />;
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
  return <MenuPopup kind="cardref" pos={pos} empty="沒有符合的卡片" rows={rows} {...rest} />;
}
