import { useRef } from 'react';
import { deleteCards } from '../actions';
import { useUiStore } from '../session';
import { useDismiss } from './useDismiss';
import { pointAnchor, useWindowPlacement } from '../lib';

const MENU_W = 180;

export interface TileMenu {
  readonly id: string;
  readonly x: number;
  readonly y: number;
}

export function LibraryTileMenu({ menu, onClose }: { menu: TileMenu; onClose: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, true, onClose);
  useWindowPlacement(ref, pointAnchor(menu.x, menu.y));
  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <div
      ref={ref}
      className="vellora-canvas-menu"
      role="menu"
      style={{ position: 'fixed', width: MENU_W }}
      onContextMenu={(e) => e.preventDefault()}
    >
      <button
        type="button"
        className="vellora-canvas-menu-item"
        role="menuitem"
        onClick={run(() => useUiStore.getState().setFullscreenCardId(menu.id))}
      >
        <span className="label">開啟編輯</span>
      </button>
      <div className="vellora-canvas-menu-divider" />
      <button
        type="button"
        className="vellora-canvas-menu-item danger"
        role="menuitem"
        onClick={run(() => deleteCards([menu.id]))}
      >
        <span className="label">刪除卡片</span>
      </button>
    </div>
  );
}
