import { useEffect, useMemo, useState } from 'react';
import { jumpToCard } from '../canvas';
import { cardVersions } from '../persistence';
import { isDesktopHost } from '../platform';
import { useCardStore, useLinkStore } from '../store';
import { useEditingStore } from '../session';
import { extractCardTags } from '../tag';
import { distinctCards, linkRows } from './linkedCards';
import { useCardInfoStore, useCardTagPickerStore, useCardVersionsStore } from './menuStores';
import { previewLine } from './tagEntries';
import { visibleLength } from './versionLabels';
import { IconBacklink, IconCardMark, IconChevronRight, IconClock, IconClose, IconHistory, IconNote } from '../lib';

const PREVIEW_LIMIT = 40;

function fmtDate(t: number): string {
  return new Date(t).toLocaleDateString('zh-TW', { year: 'numeric', month: 'long', day: 'numeric' });
}

/** Cards with a link to this one, once each, in link order; only cards that exist. */
function useBacklinkIds(cardId: string): string[] {
  const links = useLinkStore((s) => s.links);
  const cards = useCardStore((s) => s.cards);
  return useMemo(() => distinctCards(linkRows(links.values(), cards, cardId, true)), [links, cards, cardId]);
}

function useVersionCount(cardId: string): number | null {
  const [count, setCount] = useState<number | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return;
    let live = true;
    cardVersions.list(cardId).then(
      (list) => live && setCount(list.length),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [cardId]);
  return count;
}

function InfoPanel({ cardId, onClose }: { cardId: string; onClose: () => void }) {
  const card = useCardStore((s) => s.cards.get(cardId));
  const backlinks = useBacklinkIds(cardId);
  const versions = useVersionCount(cardId);
  const [open, setOpen] = useState(true);
  useEffect(() => {
    useEditingStore.getState().setEditing(null);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);
  if (!card) return null;
  const tags = extractCardTags(card);
  const cards = useCardStore.getState().cards;
  return (
    <div className="vellora-card-info-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="vellora-card-info-panel is-modal" role="dialog" onContextMenu={(e) => e.preventDefault()}>
        <div className="vellora-card-info-header">
          <IconNote className="vellora-card-info-icon" />
          <span className="vellora-card-info-title">{previewLine(card.md, PREVIEW_LIMIT) || '(空白卡片)'}</span>
        </div>
        <div className="vellora-card-info-row">
          <span className="vellora-card-info-key">
            <IconClock /> 建立
          </span>
          <span className="vellora-card-info-val">{fmtDate(card.createdAt)}</span>
        </div>
        <div className="vellora-card-info-row">
          <span className="vellora-card-info-key">
            <IconClock /> 更新
          </span>
          <span className="vellora-card-info-val">{fmtDate(card.updatedAt)}</span>
        </div>
        <div className="vellora-card-info-row">
          <span className="vellora-card-info-key">T+ 字數</span>
          <span className="vellora-card-info-val">
            <b>{visibleLength(card.md)}</b> 字
          </span>
        </div>
        <div className="vellora-card-info-section">
          <button type="button" className="vellora-card-info-section-head" onClick={() => setOpen((o) => !o)}>
            <IconChevronRight className={open ? 'vellora-card-info-caret is-open' : 'vellora-card-info-caret'} />
            <IconBacklink /> 反向連結 ({backlinks.length})
          </button>
          {open &&
            (backlinks.length === 0 ? (
              <div className="vellora-card-info-empty">沒有反向連結</div>
            ) : (
              <div className="vellora-card-info-backlinks">
                {backlinks.map((id) => {
                  const title = previewLine(cards.get(id)?.md ?? '', PREVIEW_LIMIT) || '(空白卡片)';
                  return (
                    <button
                      key={id}
                      type="button"
                      className="vellora-card-info-backlink"
                      title={`跳到「${title}」`}
                      onClick={() => {
                        if (!useCardStore.getState().placements.has(id)) return;
                        jumpToCard(id, false);
                        onClose();
                      }}
                    >
                      <IconCardMark /> {title}
                    </button>
                  );
                })}
              </div>
            ))}
        </div>
        {isDesktopHost() && (
          <div className="vellora-card-info-section">
            <button
              type="button"
              className="vellora-card-info-section-head"
              onClick={() => {
                onClose();
                useCardVersionsStore.getState().open(cardId);
              }}
            >
              <IconHistory /> 版本紀錄{versions === null ? '' : ` (${versions})`}
            </button>
          </div>
        )}
        <div className="vellora-card-info-section">
          <div className="vellora-card-info-section-head static"># 標籤 ({tags.length})</div>
          {tags.length === 0 ? (
            <div className="vellora-card-info-empty">還沒有標籤</div>
          ) : (
            <div className="vellora-card-info-tags">
              {tags.map((tag) => (
                <span key={tag} className="vellora-card-info-tag-pill">
                  #{tag}
                  <button
                    type="button"
                    className="vellora-card-info-tag-remove"
                    title="移除這個標籤"
                    onClick={() => useCardStore.getState().setMetadata(cardId, { tags: tags.filter((t) => t !== tag) })}
                  >
                    <IconClose width={10} height={10} />
                  </button>
                </span>
              ))}
            </div>
          )}
          <button
            type="button"
            className="vellora-card-info-manage-tags"
            onClick={() => {
              onClose();
              useCardTagPickerStore.getState().open(cardId);
            }}
          >
            管理標籤
          </button>
        </div>
      </div>
    </div>
  );
}

export function CardInfoPanel() {
  const cardId = useCardInfoStore((s) => s.cardId);
  const close = useCardInfoStore((s) => s.close);
  if (cardId === null) return null;
  return <InfoPanel key={cardId} cardId={cardId} onClose={close} />;
}
