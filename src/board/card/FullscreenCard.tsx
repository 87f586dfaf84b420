// A card opened over the whole board: its editor in a large panel with its inspector beside it. Board cards and
// library cards alike.

import { Suspense, useEffect, useMemo, type CSSProperties } from 'react';
import { firstLineTitle, storedSourcePaneH } from '../../card';
import { CardInspector } from '../../library';
import { useCardStore } from '../../store';
import { useEditingStore, useUiStore } from '../../session';
import { LazyCardEditor } from './cardEditor';
import { EditorErrorBoundary } from './EditorErrorBoundary';
import { StaticCardBody } from './StaticCardBody';
import './fullscreenCard.css';

const close = () => useUiStore.getState().setFullscreenCardId(null);

export function FullscreenCard() {
  const id = useUiStore((s) => s.fullscreenCardId);

  useEffect(() => {
    if (id === null) return;
    useEditingStore.getState().setEditing(id);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      close();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      if (useEditingStore.getState().editingCardId === id) useEditingStore.getState().setEditing(null);
    };
  }, [id]);

  // Read once per card: the editor inside keeps its own copy of the text.
  const card = useMemo(() => (id === null ? undefined : useCardStore.getState().cards.get(id)), [id]);
  if (id === null || !card) return null;
  const sourcePaneH = storedSourcePaneH(card.metadata.sourcePaneH);
  const panelStyle = sourcePaneH !== null ? ({ '--vl-source-h': `${sourcePaneH}px` } as CSSProperties) : undefined;

  return (
    <div
      className="vellora-fullscreen-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="vellora-fullscreen" style={panelStyle} onMouseDown={(event) => event.stopPropagation()}>
        <div className="vellora-fullscreen-main">
          <div className="vellora-fullscreen-topbar">
            <button
              type="button"
              className="vellora-fullscreen-close"
              title="關閉(Esc)"
              aria-label="關閉"
              onClick={close}
            >
              <svg width="14" height="14" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
                <path d="M6 6l12 12M18 6L6 18" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
              </svg>
            </button>
            <span className="vellora-fullscreen-crumb">{firstLineTitle(card.md) || '(空白卡片)'}</span>
          </div>
          <div className="vellora-fullscreen-body">
            {LazyCardEditor ? (
              <EditorErrorBoundary key={card.id} cardId={card.id}>
                <Suspense fallback={<pre className="vellora-fullscreen-raw">{card.md}</pre>}>
                  <LazyCardEditor card={card} />
                </Suspense>
              </EditorErrorBoundary>
            ) : (
              <StaticCardBody card={card} />
            )}
          </div>
        </div>
        <CardInspector cardId={card.id} />
      </div>
    </div>
  );
}
