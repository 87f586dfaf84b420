import { createPortal } from 'react-dom';
import { searchCardRef } from './cardRefs';
import { filterSlashItems } from './slashItems';

interface MenuProps {
  pos: { x: number; y: number };
  filter: string;
  active: number;
  onHover(i: number): void;
  onPick(i: number): void;
}

export function SlashMenu({ pos, filter, active, onHover, onPick }: MenuProps) {
  const rows = filterSlashItems(filter);
  return createPortal(
    <div
      className="vellora-slash-menu"
      style={{ left: Math.min(pos.x, window.innerWidth - 248), top: Math.min(pos.y, window.innerHeight - 328) }}
    >
      {rows.length === 0 && <div className="vellora-slash-empty">沒有符合的項目</div>}
      {rows.map((row, i) => (
        <button
          key={row.id}
          type="button"
          className={i === active ? 'vellora-slash-item is-active' : 'vellora-slash-item'}
          onMouseEnter={() => onHover(i)}
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(i);
          }}
        >
          <span className="vellora-slash-icon">{row.icon}</span>
          <span className="vellora-slash-label">{row.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}

export function CardRefMenu({ pos, filter, active, onHover, onPick }: MenuProps) {
  const rows = searchCardRef(filter);
  return createPortal(
    <div
      className="vellora-cardref-menu"
      style={{ left: Math.min(pos.x, window.innerWidth - 288), top: Math.min(pos.y, window.innerHeight - 308) }}
    >
      {rows.length === 0 && <div className="vellora-slash-empty">沒有符合的卡片</div>}
      {rows.map((row, i) => (
        <button
          key={row.id}
          type="button"
          className={i === active ? 'vellora-cardref-item is-active' : 'vellora-cardref-item'}
          onMouseEnter={() => onHover(i)}
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(i);
          }}
        >
          <span className="vellora-cardref-id">{row.id.slice(0, 6)}</span>
          <span className="vellora-cardref-label">{row.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}
