import { useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { jumpToCard } from '../canvas';
import emptyTags from '../assets/illustrations/emptyTags.webp';
import { useCardStore } from '../store';
import { useUiStore } from '../session';
import { registerTag, useTagStore } from '../tag';
import { useThrottledCardTick } from './CardLibraryPane';
import { checkTagName, deleteTagEverywhere, renameTagEverywhere } from './tagEdits';
import { previewLine, tagEntries, typedTagName, type TagEntry } from './tagEntries';
import { useScrollView, IconClose, IconPencil, IconSearch, IconPlus } from '../lib';

const ROW_H = 36;
const CARD_ITEM_H = 30;
const OVERSCAN_PX = 200;

/** Commits on Enter and on leaving the field, drops on Escape; keys inside a composition are ignored. */
function EditField(props: {
  className: string;
  initial: string;
  placeholder?: string;
  onDone: (text: string | null) => void;
}) {
  const done = useRef(false);
  const finish = (text: string | null) => {
    if (done.current) return;
    done.current = true;
    props.onDone(text);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === 'Enter') finish(e.currentTarget.value);
    else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      finish(null);
    }
  };
  return (
    <input
      className={props.className}
      autoFocus
      defaultValue={props.initial}
      placeholder={props.placeholder}
      onKeyDown={onKeyDown}
      onBlur={(e) => finish(e.currentTarget.value)}
    />
  );
}

function entryHeight(entry: TagEntry, expanded: string | null): number {
  return entry.tag === expanded ? ROW_H + Math.max(1, entry.ids.length) * CARD_ITEM_H + 8 : ROW_H;
}

function TagRow(props: {
  entry: TagEntry;
  expanded: boolean;
  editing: boolean;
  filtered: boolean;
  onToggle: () => void;
  onEdit: (on: boolean) => void;
  onDeleted: () => void;
}) {
  const { entry, expanded, editing, filtered } = props;
  const cards = useCardStore.getState().cards;
  return (
    <div className={filtered ? 'vellora-tag-row is-filtered' : 'vellora-tag-row'} data-tag={entry.tag}>
      <div className="vellora-tag-row-header">
        {editing ? (
          <EditField
            className="vellora-tag-rename-input"
            initial={entry.tag}
            onDone={(text) => {
              props.onEdit(false);
              if (text !== null) renameTagEverywhere(entry.tag, text.trim());
            }}
          />
        ) : (
          <button
            type="button"
            className="vellora-tag-row-name"
            title="單擊展開,雙擊改名"
            onClick={props.onToggle}
            onDoubleClick={() => props.onEdit(true)}
          >
            #{entry.tag} <span className="vellora-tag-row-count">{entry.ids.length}</span>
          </button>
        )}
        <div className="vellora-tag-row-actions">
          <button
            type="button"
            className={filtered ? 'vellora-tag-row-action is-on' : 'vellora-tag-row-action'}
            title="用這個標籤篩選白板"
            onClick={() => useUiStore.getState().setTagFilter(filtered ? null : entry.tag)}
          >
            <IconSearch />
          </button>
          <button type="button" className="vellora-tag-row-action" title="改名" onClick={() => props.onEdit(true)}>
            <IconPencil />
          </button>
          <button
            type="button"
            className="vellora-tag-row-action is-danger"
            title="刪除這個標籤"
            onClick={() =>
              void deleteTagEverywhere(entry.tag, entry.ids.length).then((done) => done && props.onDeleted())
            }
          >
            <IconClose />
          </button>
        </div>
      </div>
      {expanded &&
        (entry.ids.length === 0 ? (
          <div className="vellora-tag-row-empty">這個 tag 還沒被任何卡片用到</div>
        ) : (
          <div className="vellora-tag-row-cards">
            {entry.ids.map((id) => {
              const md = cards.get(id)?.md ?? '';
              return (
                <button
                  key={id}
                  type="button"
                  className="vellora-tag-card-item"
                  title={md}
                  onClick={() => jumpToCard(id, false)}
                >
                  {previewLine(md, 40) || '(空白卡片)'}
                </button>
              );
            })}
          </div>
        ))}
    </div>
  );
}

export function TagLibraryPane() {
  const [query, setQuery] = useState('');
  const [expanded, setExpanded] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const tick = useThrottledCardTick();
  const registered = useTagStore((s) => s.registeredTags);
  const tagFilter = useUiStore((s) => s.tagFilter);

  const entries = useMemo(() => {
    void tick;
    return tagEntries(useCardStore.getState().cards.values(), registered);
  }, [tick, registered]);
  const shown = useMemo(() => {
    const q = query.trim().toLowerCase();
    return q === '' ? entries : entries.filter((e) => e.tag.toLowerCase().includes(q));
  }, [entries, query]);

  const scroller = useRef<HTMLDivElement>(null);
  const view = useScrollView(scroller);
  const tops: number[] = [];
  let total = 0;
  for (const entry of shown) {
    tops.push(total);
    total += entryHeight(entry, expanded);
  }
  const from = view.top - OVERSCAN_PX;
  const to = view.top + view.height + OVERSCAN_PX;

  const commitNew = (text: string | null) => {
    setAdding(false);
    if (text === null) return;
    const name = typedTagName(text);
    if (name === '' || !checkTagName(name)) return;
    registerTag(name);
  };

  return (
    <div className="vellora-tag-library">
      <div className="vellora-tag-toolbar">
        <div className="vellora-tag-search-wrap">
          <span className="vellora-tag-search-icon">
            <IconSearch />
          </span>
          <input
            className="vellora-tag-search"
            placeholder="搜尋現有標籤…"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </div>
        {adding ? (
          <EditField
            className="vellora-tag-new-input"
            initial=""
            placeholder="輸入新標籤名稱,Enter 建立"
            onDone={commitNew}
          />
        ) : (
          <button type="button" className="vellora-tag-add-btn" onClick={() => setAdding(true)}>
            <IconPlus width={14} height={14} /> 新增標籤
          </button>
        )}
      </div>
      {tagFilter !== null && (
        <div className="vellora-tag-filter-bar">
          <span>白板篩選:#{tagFilter}</span>
          <button type="button" onClick={() => useUiStore.getState().setTagFilter(null)}>
            清除
          </button>
        </div>
      )}
      <div ref={scroller} className="vellora-tag-scroll">
        {entries.length === 0 ? (
          <div className="vellora-sidebar-empty vellora-empty-illus">
            <img src={emptyTags} width={120} height={120} alt="" />
            還沒有任何標籤。按「新增標籤」,或在卡片裡打 #標籤。
          </div>
        ) : shown.length === 0 ? (
          <div className="vellora-sidebar-empty">沒有符合的標籤</div>
        ) : (
          <div style={{ position: 'relative', height: total }}>
            {shown.map((entry, i) => {
              const top = tops[i] ?? 0;
              if (top > to || top + entryHeight(entry, expanded) < from) return null;
              return (
                <div key={entry.tag} style={{ position: 'absolute', top, left: 0, right: 0 }}>
                  <TagRow
                    entry={entry}
                    expanded={expanded === entry.tag}
                    editing={editing === entry.tag}
                    filtered={tagFilter === entry.tag}
                    onToggle={() => setExpanded((x) => (x === entry.tag ? null : entry.tag))}
                    onEdit={(on) => setEditing(on ? entry.tag : null)}
                    onDeleted={() => setExpanded((x) => (x === entry.tag ? null : x))}
                  />
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
