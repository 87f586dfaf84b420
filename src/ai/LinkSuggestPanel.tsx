// The dialog of AI link suggestions for one card: progress, the picks to tick, and applying them.
import { useEffect } from 'react';
import { jumpToCard } from '../canvas';
import { firstLineTitle } from '../card';
import { appToast, useDialogStore, IconClose } from '../lib';
import { useCardStore } from '../store';
import { applyLinkSuggestions, suggestLinks, useLinkSuggest } from './linkSuggest';
import './aiPanel.css';

async function apply(): Promise<void> {
  const n = await applyLinkSuggestions();
  if (n > 0) appToast(`已在筆記裡加上 ${n} 個 @ 引用`, 'success');
}

export function LinkSuggestPanel() {
  const { cardId, status, items, error, close, toggle } = useLinkSuggest();
  const card = useCardStore((s) => (cardId === null ? undefined : s.cards.get(cardId)));

  useEffect(() => {
    if (cardId === null) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || useDialogStore.getState().confirms.length > 0) return;
      e.preventDefault();
      useLinkSuggest.getState().close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [cardId]);

  if (cardId === null) return null;
  const ticked = items.filter((item) => item.checked).length;
  const subject = card ? firstLineTitle(card.md) : '';

  return (
    <div className="vellora-info-overlay vellora-link-suggest-overlay" onMouseDown={close}>
      <div
        className="vellora-info-modal vellora-link-suggest"
        role="dialog"
        aria-label="分析連結"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <div className="vellora-sidebar-header">
          <h3>分析連結</h3>
          <button type="button" className="vellora-sidebar-close" title="關閉 (Esc)" onClick={close}>
            <IconClose />
          </button>
        </div>
        <div className="vellora-link-suggest-subject">{subject === '' ? '(空白卡片)' : subject}</div>
        <div className="vellora-sidebar-body vellora-link-suggest-body">
          {status === 'loading' ? (
            <div className="vellora-sidebar-empty">
              先在本機撈出相關候選,再請 AI 從裡面挑……
              <div className="vellora-link-suggest-hint">卡片多的時候要等一下</div>
            </div>
          ) : status === 'error' ? (
            <div className="vellora-link-suggest-error">{`分析失敗:${error ?? ''}`}</div>
          ) : status === 'done' && items.length === 0 ? (
            <div className="vellora-sidebar-empty">
              AI 在候選裡沒找到夠有關的卡。
              <div className="vellora-link-suggest-hint">
                筆記還太短、或卡片盒裡還沒有同主題的卡時會這樣;先多寫幾張再試
              </div>
            </div>
          ) : (
            items.map((item) => (
              <label key={item.cardId} className="vellora-link-suggest-item">
                <input type="checkbox" checked={item.checked} onChange={() => toggle(item.cardId)} />
                <div className="vellora-link-suggest-text">
                  <div className="vellora-link-suggest-title">
                    <button
                      type="button"
                      className="vellora-link-suggest-peek"
                      title="平移到這張卡"
                      onClick={(e) => {
                        e.preventDefault();
                        jumpToCard(item.cardId, true);
                      }}
                    >
                      {item.title}
                    </button>
                    <span className={`vellora-link-suggest-strength${item.strength === '強' ? ' is-strong' : ''}`}>
                      {item.strength}
                    </span>
                  </div>
                  <div className="vellora-link-suggest-reason">{item.reason}</div>
                </div>
              </label>
            ))
          )}
        </div>
        <div className="vellora-link-suggest-footer">
          <button
            type="button"
            className="vellora-link-suggest-again"
            disabled={status === 'loading'}
            onClick={() => void suggestLinks(cardId)}
          >
            重新分析
          </button>
          <button
            type="button"
            className="vellora-link-suggest-apply"
            disabled={status !== 'done' || ticked === 0}
            onClick={() => void apply()}
          >
            {`建立 ${ticked} 個 @ 引用`}
          </button>
        </div>
      </div>
    </div>
  );
}
