import { useEffect } from 'react';
import { useDialogStore, IconSidebar, useResizableWidth } from '../lib';
import { useUiStore, type LeftPanelTab } from '../session';
import { CardLibraryPane } from './CardLibraryPane';
import { panelLayerOpen } from './menuStores';
import { TagLibraryPane } from './TagLibraryPane';
import './panels.css';

export const MIN_W = 240;
export const MAX_W = 720;

const TABS: readonly (readonly [LeftPanelTab, string])[] = [
  ['tags', '標籤'],
  ['library', '所有卡片'],
];

function isTextTarget(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')
  );
}

/** Escape closes the panel unless something above it owns the key. */
function useEscapeCloses(open: boolean): void {
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const ui = useUiStore.getState();
      if (useDialogStore.getState().confirms.length > 0 || isTextTarget(e.target) || ui.sidebarOpen) return;
      if (panelLayerOpen()) return;
      e.preventDefault();
      ui.setLeftPanelOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
}

export function LeftSidebar() {
  const open = useUiStore((s) => s.leftPanelOpen);
  const tab = useUiStore((s) => s.leftPanelTab);
  const width = useUiStore((s) => s.leftSidebarWidth);
  const startResize = useResizableWidth({
    initial: width,
    min: MIN_W,
    max: MAX_W,
    side: 'left',
    onChange: useUiStore.getState().setLeftSidebarWidth,
  });
  useEscapeCloses(open);
  if (!open) return null;
  const ui = useUiStore.getState();
  return (
    <aside className="vellora-left-sidebar" style={{ width }}>
      <div className="vellora-sidebar-header">
        <span>卡片庫</span>
        <button
          type="button"
          className="vellora-sidebar-close"
          title="收合(Esc)"
          aria-label="收合卡片庫"
          onClick={() => ui.setLeftPanelOpen(false)}
        >
          <IconSidebar width={18} height={18} />
        </button>
      </div>
      <div
        className="vellora-side-resize-handle vellora-side-resize-handle-right"
        title="拖曳調整寬度"
        onPointerDown={startResize}
      />
      <div className="vellora-sidebar-tabs">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={tab === id ? 'vellora-sidebar-tab is-active' : 'vellora-sidebar-tab'}
            onClick={() => ui.setLeftPanelTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="vellora-sidebar-body vellora-left-sidebar-body">
        {tab === 'tags' ? <TagLibraryPane /> : <CardLibraryPane />}
      </div>
    </aside>
  );
}
