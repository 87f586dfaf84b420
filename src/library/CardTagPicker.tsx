import { useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useCardStore } from '../store';
import { registerTag, useTagStore, extractCardTags } from '../tag';
import { useCardTagPickerStore } from './menuStores';
import { checkTagName } from './tagEdits';
import { previewLine, typedTagName } from './tagEntries';
import { IconCheck, IconNote } from '../lib';

type PickerItem = { kind: 'tag'; tag: string; on: boolean } | { kind: 'create'; tag: string };

/** The items for the typed text: matching tags, then a creation item for a new name. */
export function pickerItems(allTags: readonly string[], cardTags: readonly string[], text: string): PickerItem[] {
  const q = text.trim().toLowerCase();
  const items: PickerItem[] = allTags
    .filter((t) => q === '' || t.toLowerCase().includes(q))
    .map((tag) => ({ kind: 'tag', tag, on: cardTags.includes(tag) }));
  const name = typedTagName(text);
  if (name !== '' && !allTags.some((t) => t.toLowerCase() === name.toLowerCase())) {
    items.push({ kind: 'create', tag: name });
  }
  return items;
}

function Picker({ cardId, onClose }: { cardId: string; onClose: () => void }) {
  const card = useCardStore((s) => s.cards.get(cardId));
  const registered = useTagStore((s) => s.registeredTags);
  const cards = useCardStore((s) => s.cards);
  const [text, setText] = useState('');
  const [active, setActive] = useState(0);
  const allTags = useMemo(() => {
    const all = new Set(registered);
    for (const c of cards.values()) for (const t of extractCardTags(c)) all.add(t);
    return [...all].sort((a, b) => a.localeCompare(b));
  }, [registered, cards]);

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);

  if (!card) return null;
  const cardTags = extractCardTags(card);
  const items = pickerItems(allTags, cardTags, text);
  const apply = (item: PickerItem | undefined) => {
    if (!item) return;
    if (item.kind === 'tag' && item.on) {
      useCardStore.getState().setMetadata(cardId, { tags: cardTags.filter((t) => t !== item.tag) });
      return;
    }
    if (item.kind === 'create') {
      if (!checkTagName(item.tag)) return;
      setText('');
      setActive(0);
    }
    registerTag(item.tag);
    useCardStore.getState().setMetadata(cardId, { tags: [...cardTags, item.tag] });
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setActive((a) => Math.min(items.length - 1, a + 1));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setActive((a) => Math.max(0, a - 1));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      apply(items[active]);
    }
  };
  return createPortal(
    <div className="vellora-tag-picker-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="vellora-tag-picker" role="dialog">
        <input
          className="vellora-tag-picker-input"
          placeholder="加上標籤…"
          autoFocus
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            setActive(0);
          }}
          onKeyDown={onKeyDown}
        />
        <div className="vellora-tag-picker-list">
          {items.length === 0 && <div className="vellora-tag-picker-empty">沒有符合的標籤</div>}
          {items.map((item, i) => (
            <div
              key={`${item.kind}:${item.tag}`}
              className={['vellora-tag-picker-item', i === active && 'is-active', item.kind === 'create' && 'is-create']
                .filter(Boolean)
                .join(' ')}
              onMouseEnter={() => setActive(i)}
              onClick={() => apply(item)}
            >
              {item.kind === 'create' ? (
                <span className="vellora-tag-picker-name">建立 “{item.tag}”</span>
              ) : (
                <>
                  <span className="vellora-tag-picker-hash">#</span>
                  <span className="vellora-tag-picker-name">{item.tag}</span>
                  {item.on && <IconCheck className="vellora-tag-picker-on" />}
                </>
              )}
            </div>
          ))}
        </div>
        <div className="vellora-tag-picker-footer">
          <span className="vellora-tag-picker-cardtitle">
            <IconNote className="vellora-tag-picker-doc" />
            {previewLine(card.md, 40) || '(空白卡片)'}
          </span>
          <span className="vellora-tag-picker-hint">
            選取 <kbd>Enter</kbd>
          </span>
        </div>
      </div>
    </div>,
    document.body,
  );
}

export function CardTagPicker() {
  const cardId = useCardTagPickerStore((s) => s.cardId);
  const close = useCardTagPickerStore((s) => s.close);
  if (cardId === null) return null;
  return <Picker key={cardId} cardId={cardId} onClose={close} />;
}
