import { useEffect, useMemo, useRef } from 'react';
import { jumpToCard } from '../canvas';
import { useDialogStore, IconClose } from '../lib';
import { useCardStore, useLinkStore } from '../store';
import { useEditingStore, useUiStore, type SidebarTab } from '../session';
import { useThrottledCardTick } from './CardLibraryPane';
import { linkRows } from './linkedCards';
import { previewLine, tagEntries } from './tagEntries';

const PREVIEW_LIMIT = 60;
const TABS: readonly (readonly [SidebarTab, string])[] = [
  ['backlinks', '反向連結'],
  ['outgoing', '連出去'],
  ['tags', '標籤'],
];

function CardRow({ id }: { id: string }) {
  const md = useCardStore.getState().cards.get(id)?.md ?? '';
  const title = previewLine(md, PREVIEW_LIMIT);
  return (
    <button type="button" className="vellora-sidebar-item" title={md} onClick={() => jumpToCard(id, false)}>
      <span className={title ? 'vellora-sidebar-item-title' : 'vellora-sidebar-item-title is-blank'}>
        {title || '(空白卡片)'}
      </span>
    </button>
  );
}

/** One row per link between the edited card and another existing card, in link order. */
function LinkRows({ cardId, incoming }: { cardId: string; incoming: boolean }) {
  const links = useLinkStore((s) => s.links);
  const cards = useCardStore((s) => s.cards);
  const rows = useMemo(() => linkRows(links.values(), cards, cardId, incoming), [links, cards, cardId, incoming]);
  if (rows.length === 0)
    return <div className="vellora-sidebar-empty">{incoming ? '沒有卡片連到這張' : '這張卡片沒有指出去的連結'}</div>;
  return (
    <div className="vellora-sidebar-section">
      {rows.map((r) => (
        <CardRow key={r.linkId} id={r.otherId} />
      ))}
    </div>
  );
}

function TagTab() {
  const tick = useThrottledCardTick();
  const selected = useUiStore((s) => s.selectedTag);
  const entries = useMemo(() => {
    void tick;
    return tagEntries(useCardStore.getState().cards.values());
  }, [tick]);
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (selected === null) return;
    list.current
      ?.querySelector(`[data-tag="${CSS.escape(selected)}"]`)
      ?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [selected, entries]);
  if (entries.length === 0) return <div className="vellora-sidebar-empty">沒有任何標籤,在卡片裡打 #標籤 試試</div>;
  const ui = useUiStore.getState();
  return (
    <div ref={list} className="vellora-sidebar-tags-list">
      {entries.map((e) => (
        <div key={e.tag} className="vellora-sidebar-tag-row" data-tag={e.tag}>
          <button
            type="button"
            className={e.tag === selected ? 'vellora-sidebar-tag-header is-expanded' : 'vellora-sidebar-tag-header'}
            onClick={() => ui.setSelectedTag(e.tag === selected ? null : e.tag)}
          >
            <span className="vellora-sidebar-tag-name">#{e.tag}</span>
            <span className="vellora-sidebar-tag-count">({e.ids.length})</span>
          </button>
          {e.tag === selected && (
            <div className="vellora-sidebar-tag-cards">
              {e.ids.map((id) => (
                <CardRow key={id} id={id} />
              ))}
            </div>
          )}
        </div>
      ))}
    </div>
  );
}

/** The centred "卡片資訊" panel that follows the card being edited on the board. */
export function RightSidebar() {
  const open = useUiStore((s) => s.sidebarOpen);
  const tab = useUiStore((s) => s.sidebarTab);
  const editing = useEditingStore((s) => s.editingCardId);
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || useDialogStore.getState().confirms.length > 0) return;
      e.preventDefault();
      useUiStore.getState().setSidebarOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
  if (!open) return null;
  const ui = useUiStore.getState();
  return (
    <div className="vellora-info-overlay" onMouseDown={(e) => e.target === e.currentTarget && ui.setSidebarOpen(false)}>
      <div className="vellora-sidebar vellora-info-modal" onPointerDown={(e) => e.stopPropagation()}>
        <div className="vellora-sidebar-header">
          <span>卡片資訊</span>
          <button
            type="button"
            className="vellora-sidebar-close"
            title="關閉 (Esc / Ctrl+\)"
            onClick={() => ui.setSidebarOpen(false)}
          >
            <IconClose />
          </button>
        </div>
        <div className="vellora-sidebar-tabs" data-sidebar-tabs>
          {TABS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              data-sidebar-tab={id}
              className={tab === id ? 'vellora-sidebar-tab is-active' : 'vellora-sidebar-tab'}
              onClick={() => ui.setSidebarTab(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="vellora-sidebar-body">
          {tab === 'tags' ? (
            <TagTab />
          ) : editing === null ? (
            <div className="vellora-sidebar-empty">點一張卡片進入編輯,這裡會顯示連結</div>
          ) : (
            <LinkRows cardId={editing} incoming={tab === 'backlinks'} />
          )}
        </div>
      </div>
    </div>
  );
}
