import { useEffect, useState } from 'react';
import { firstLineTitle, MarkdownView } from '../card';
import { pushHistory } from '../history';
import { appToast, failMessage } from '../lib';
import { cardVersions, type CardVersion } from '../persistence';
import { syncWikilinks, useCardStore } from '../store';
import { useEditingStore } from '../session';
import { useCardVersionsStore } from './menuStores';
import { deltaLabel, fmtWhen } from './versionLabels';

const EMPTY_TEXT = '這張卡還沒有舊版。內容改過以後,每隔 10 分鐘以上再改,就會留下一版,每張卡最多留 20 版。';

/** Restores a version after the current text is safely kept as one; false when nothing changed. */
export async function restoreVersion(cardId: string, version: CardVersion): Promise<boolean> {
  const card = useCardStore.getState().cards.get(cardId);
  if (!card) return false;
  const kept = await cardVersions.snapshotNow(card);
  if (!kept.ok) {
    appToast(failMessage('還原', kept.reason), 'error');
    return false;
  }
  const current = useCardStore.getState().cards.get(cardId);
  if (!current) return false;
  const afterMd = version.card.md;
  pushHistory({ kind: 'setMd', id: cardId, beforeMd: current.md, afterMd });
  useCardStore.getState().updateMd(cardId, afterMd);
  syncWikilinks(cardId, afterMd);
  appToast(`已還原到 ${fmtWhen(version.card.updatedAt)} 的版本,原本的內容也存成一版了`, 'success');
  return true;
}

function VersionsDialog({ cardId, onClose }: { cardId: string; onClose: () => void }) {
  const card = useCardStore((s) => s.cards.get(cardId));
  const [versions, setVersions] = useState<CardVersion[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [index, setIndex] = useState(0);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    useEditingStore.getState().setEditing(null);
    let live = true;
    cardVersions.list(cardId).then(
      (list) => live && setVersions(list),
      (error: unknown) => {
        if (!live) return;
        setFailed(true);
        appToast(failMessage('讀取舊版', error instanceof Error ? error.message : String(error)), 'error');
      },
    );
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      live = false;
      window.removeEventListener('keydown', onKey, true);
    };
  }, [cardId, onClose]);

  if (!card) return null;
  const selected = versions?.[index];
  const restore = async () => {
    if (!selected || busy) return;
    setBusy(true);
    if (!useCardStore.getState().cards.has(cardId)) return onClose();
    if (await restoreVersion(cardId, selected)) onClose();
    else setBusy(false);
  };
  return (
    <div className="vellora-card-info-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        className="vellora-card-info-panel is-modal vellora-versions-panel"
        role="dialog"
        aria-label="版本紀錄"
        onContextMenu={(e) => e.preventDefault()}
      >
        <div className="vellora-card-info-header">版本紀錄 · {firstLineTitle(card.md) || '(空白卡片)'}</div>
        {versions === null ? (
          <div className="vellora-versions-empty">{failed ? '' : '讀取中…'}</div>
        ) : versions.length === 0 ? (
          <div className="vellora-versions-empty">{EMPTY_TEXT}</div>
        ) : (
          <div className="vellora-versions-body">
            <div className="vellora-versions-list" role="listbox" aria-label="舊版">
              {versions.map((v, i) => (
                <div
                  key={v.savedAt}
                  role="option"
                  aria-selected={i === index}
                  className={i === index ? 'vellora-versions-item is-selected' : 'vellora-versions-item'}
                  onClick={() => setIndex(i)}
                >
                  <div className="vellora-versions-when">{fmtWhen(v.card.updatedAt)}</div>
                  <div className="vellora-versions-meta">{deltaLabel(v.card.md, card.md)}</div>
                  <div className="vellora-versions-line">{firstLineTitle(v.card.md) || '(空白)'}</div>
                </div>
              ))}
            </div>
            <div className="vellora-versions-preview vellora-card-body" inert>
              {selected && <MarkdownView md={selected.card.md} />}
            </div>
          </div>
        )}
        <div className="vellora-versions-footer vellora-confirm-actions">
          <span className="vellora-versions-hint">還原後,現在的內容也會先存成一版</span>
          <button type="button" onClick={onClose}>
            關閉
          </button>
          <button type="button" className="is-primary" disabled={!selected || busy} onClick={() => void restore()}>
            還原這一版
          </button>
        </div>
      </div>
    </div>
  );
}

export function CardVersionsModal() {
  const cardId = useCardVersionsStore((s) => s.cardId);
  const close = useCardVersionsStore((s) => s.close);
  if (cardId === null) return null;
  return <VersionsDialog key={cardId} cardId={cardId} onClose={close} />;
}
