// The search bar: full-text hits at every keystroke, semantic hits 300 ms after the last change, arrow
// keys preview hits by flying the board to them, Enter or a click opens one; Ctrl+K focuses it.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { jumpToCard } from '../canvas';
import { IconSearch } from '../lib';
import { useCardStore } from '../store';
import { searchFulltext } from './fulltext';
import { previewMd } from './previewMd';
import { searchSemantic, startBackgroundEmbedding, useSemanticStatus, type SemanticHit } from './semantic';
import './SearchBar.css';

export const MAX_RESULTS = 10;
const SEMANTIC_DELAY_MS = 300;
const PREVIEW_FLIGHT_MS = 160;

type Mode = 'fulltext' | 'semantic';

let mountedInput: HTMLInputElement | null = null;

/** Focuses the bar's field and selects its text, as the board menu's search item does. */
export function focusSearchBar(): void {
  mountedInput?.focus();
  mountedInput?.select();
}

function Badge() {
  const { modelLoading, modelError, modelDownloadPct, queueRemaining, embeddedCount, modelReady } = useSemanticStatus();
  let text: string;
  let state: string;
  if (modelLoading) {
    text = modelDownloadPct === null ? '載入模型中…' : `下載模型 ${modelDownloadPct}%`;
    state = 'loading';
  } else if (modelError !== null) {
    text = '模型載入失敗';
    state = 'error';
  } else if (queueRemaining > 0) {
    text = `語意索引 ${embeddedCount}/${embeddedCount + queueRemaining}`;
    state = 'progress';
  } else if (modelReady) {
    text = '語意就緒';
    state = 'ready';
  } else {
    return null;
  }
  return (
    <span className={`badge ${state}`} role="status">
      {text}
    </span>
  );
}

/** The message of an empty results panel, in the order the first one that applies wins. */
function emptyMessage(mode: Mode, pending: boolean): string {
  const { modelError, modelLoading, modelDownloadPct, embeddedCount } = useSemanticStatus.getState();
  if (mode === 'semantic') {
    if (modelError !== null) return `語意模型載入失敗:${modelError}(切到「全文」再切回「語意」可重試)`;
    if (modelLoading) {
      return modelDownloadPct === null ? '載入語意模型中…' : `首次需下載語意模型(約 110MB)· ${modelDownloadPct}%`;
    }
    if (pending) return '搜尋中…';
    if (embeddedCount === 0) return '語意索引建立中,請稍候';
  }
  return '沒有結果';
}

export function SearchBar() {
  const cards = useCardStore((s) => s.cards);
  const embeddedCount = useSemanticStatus((s) => s.embeddedCount);
  // The empty panel's messages follow every status field.
  useSemanticStatus();
  const [query, setQuery] = useState('');
  const [mode, setMode] = useState<Mode>('fulltext');
  const [active, setActive] = useState(0);
  const [semanticHits, setSemanticHits] = useState<readonly SemanticHit[]>([]);
  const [pending, setPending] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);

  const fulltextHits = useMemo(
    () => (mode === 'fulltext' ? searchFulltext(query, MAX_RESULTS) : []),
    // The index follows the card store, so a new map can change the hits of the same query.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [mode, query, cards],
  );
  const hits: readonly { id: string; score: number }[] = mode === 'fulltext' ? fulltextHits : semanticHits;

  useEffect(() => {
    if (mode !== 'semantic') return;
    if (!query.trim()) {
      setSemanticHits([]);
      setPending(false);
      return;
    }
    setPending(true);
    let current = true;
    const timer = setTimeout(() => {
      searchSemantic(query, MAX_RESULTS).then(
        (found) => current && (setSemanticHits(found), setPending(false)),
        () => current && (setSemanticHits([]), setPending(false)),
      );
    }, SEMANTIC_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [mode, embeddedCount, query]);

  useEffect(() => {
    const input = inputRef.current;
    mountedInput = input;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 'k') return;
      event.preventDefault();
      focusSearchBar();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      if (mountedInput === input) mountedInput = null;
    };
  }, []);

  const changeQuery = (next: string) => {
    setQuery(next);
    setActive(0);
  };

  const changeMode = (next: Mode) => {
    if (next === mode) return;
    setMode(next);
    setActive(0);
    if (next === 'semantic') startBackgroundEmbedding();
  };

  const open = (id: string) => jumpToCard(id, false);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      changeQuery('');
      event.currentTarget.blur();
      return;
    }
    if (hits.length === 0 || event.nativeEvent.isComposing) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const next = event.key === 'ArrowDown' ? Math.min(active + 1, hits.length - 1) : Math.max(active - 1, 0);
      setActive(next);
      const hit = hits[next];
      if (hit) jumpToCard(hit.id, true, { duration: PREVIEW_FLIGHT_MS });
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const hit = hits[active];
      if (hit) open(hit.id);
    }
  };

  const semantic = mode === 'semantic';
  return (
    <div className="vellora-searchbar">
      <div className="vellora-search-inputrow">
        <IconSearch className="vellora-search-glyph" aria-hidden="true" />
        <input
          ref={inputRef}
          type="text"
          aria-label="搜尋卡片"
          placeholder={semantic ? '輸入一個概念,找意思相近的卡' : '搜尋卡片'}
          spellCheck={false}
          autoComplete="off"
          value={query}
          onChange={(event) => changeQuery(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {semantic && <Badge />}
        <div className="vellora-search-mode" role="group" aria-label="搜尋模式">
          {(['fulltext', 'semantic'] as const).map((value) => (
            <button
              key={value}
              type="button"
              className={mode === value ? 'is-active' : undefined}
              aria-pressed={mode === value}
              onClick={() => changeMode(value)}
            >
              {value === 'fulltext' ? '全文' : '語意'}
            </button>
          ))}
        </div>
        <kbd className="vellora-search-kbd">Ctrl K</kbd>
      </div>
      {query !== '' && (
        <div className="vellora-search-results" role="listbox" aria-label="搜尋結果">
          {hits.length === 0 ? (
            <div className="vellora-search-empty">{emptyMessage(mode, pending)}</div>
          ) : (
            hits.map((hit, index) => {
              const card = cards.get(hit.id);
              if (!card) return null;
              const preview = previewMd(card.md);
              return (
                <button
                  key={hit.id}
                  type="button"
                  role="option"
                  aria-selected={index === active}
                  className={`vellora-search-result${index === active ? ' is-active' : ''}`}
                  onMouseEnter={() => setActive(index)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => {
                    open(hit.id);
                    inputRef.current?.focus();
                  }}
                >
                  {card.luhmannId && <span className="luhmann">{card.luhmannId}</span>}
                  <span className="preview">{preview || '(空白卡)'}</span>
                  {semantic && <span className="score">{Math.round(hit.score * 100)}</span>}
                </button>
              );
            })
          )}
        </div>
      )}
    </div>
  );
}
