import { useEffect, useRef, type KeyboardEvent } from 'react';
import { IconArrowDown, IconArrowUp, IconClose } from '../../lib';

export interface EditorFindBarProps {
  query: string;
  onQueryChange(query: string): void;
  matchCount: number;
  activeIndex: number;
  onNext(): void;
  onPrev(): void;
  onClose(): void;
}

export function EditorFindBar({
  query,
  onQueryChange,
  matchCount,
  activeIndex,
  onNext,
  onPrev,
  onClose,
}: EditorFindBarProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const onKeyDown = (e: KeyboardEvent) => {
    const act =
      e.key === 'Escape'
        ? onClose
        : e.key === 'Enter'
          ? e.shiftKey
            ? onPrev
            : onNext
          : e.key === 'ArrowDown'
            ? onNext
            : e.key === 'ArrowUp'
              ? onPrev
              : null;
    if (!act) return;
    e.preventDefault();
    e.stopPropagation();
    act();
  };

  const count = !query ? '' : matchCount === 0 ? '0 個結果' : `${activeIndex + 1} / ${matchCount}`;
  const keep = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <div className="vellora-find-bar" contentEditable={false} onPointerDown={keep} onMouseDown={keep}>
      <input
        ref={input}
        className="vellora-find-input"
        placeholder="搜尋卡片內…"
        autoComplete="off"
        spellCheck={false}
        value={query}
        onChange={(e) => onQueryChange(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <span className="vellora-find-count">{count}</span>
      <button
        type="button"
        className="vellora-find-btn"
        tabIndex={-1}
        title="上一個 (Shift+Enter)"
        disabled={matchCount === 0}
        onClick={onPrev}
      >
        <IconArrowUp />
      </button>
      <button
        type="button"
        className="vellora-find-btn"
        tabIndex={-1}
        title="下一個 (Enter)"
        disabled={matchCount === 0}
        onClick={onNext}
      >
        <IconArrowDown />
      </button>
      <button type="button" className="vellora-find-btn" tabIndex={-1} title="關閉 (Esc)" onClick={onClose}>
        <IconClose />
      </button>
    </div>
  );
}
