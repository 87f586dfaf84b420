// What surrounds the card open full-screen: the cards it links with, the cards nearest in meaning, its tags.
import { useMemo } from 'react';
import { firstLineTitle } from '../card';
import { IconChevronRight, ILLUSTRATIONS } from '../lib';
import { semanticNeighbors, useSemanticStatus } from '../search';
import { useCardStore, useLinkStore, type Card } from '../store';
import { useUiStore } from '../session';
import { extractCardTags } from '../tag';
import { distinctCards, linkRows } from './linkedCards';
import './inspector.css';

const NEIGHBOR_LIMIT = 5;

function Heading({ label, count }: { label: string; count: number }) {
  return (
    <h3 className="vellora-inspector-heading">
      {label}
      {count > 0 && <span className="vellora-inspector-count">{count}</span>}
    </h3>
  );
}

function CardList({
  label,
  ids,
  empty,
  cards,
}: {
  label: string;
  ids: readonly string[];
  empty: string;
  cards: ReadonlyMap<string, Card>;
}) {
  return (
    <section className="vellora-inspector-section">
      <Heading label={label} count={ids.length} />
      {ids.length === 0 ? (
        <div className="vellora-inspector-empty">{empty}</div>
      ) : (
        <div className="vellora-inspector-group">
          {ids.map((id) => (
            <button
              key={id}
              type="button"
              className="vellora-inspector-row"
              onClick={() => useUiStore.getState().setFullscreenCardId(id)}
            >
              <span className="vellora-inspector-title">
                {firstLineTitle(cards.get(id)?.md ?? '').trim() || '(空白卡片)'}
              </span>
              <IconChevronRight width={14} height={14} />
            </button>
          ))}
        </div>
      )}
    </section>
  );
}

/** The five cards nearest in meaning; worked out again only for another card or a grown or shrunk cache. */
function useNeighborIds(cardId: string): string[] | null {
  const embeddedCount = useSemanticStatus((s) => s.embeddedCount);
  return useMemo(
    () => (embeddedCount === 0 ? null : semanticNeighbors(cardId, NEIGHBOR_LIMIT).map((hit) => hit.id)),
    [cardId, embeddedCount],
  );
}

export function CardInspector({ cardId }: { cardId: string }) {
  const links = useLinkStore((s) => s.links);
  const cards = useCardStore((s) => s.cards);
  const incoming = useMemo(() => distinctCards(linkRows(links.values(), cards, cardId, true)), [links, cards, cardId]);
  const outgoing = useMemo(() => distinctCards(linkRows(links.values(), cards, cardId, false)), [links, cards, cardId]);
  const neighbors = useNeighborIds(cardId)?.filter((id) => cards.has(id));
  const card = cards.get(cardId);
  const tags = card ? extractCardTags(card) : [];

  return (
    <aside className="vellora-inspector" aria-label="卡片資訊">
      {incoming.length === 0 && outgoing.length === 0 ? (
        <section className="vellora-inspector-section vellora-empty-illus">
          <img src={ILLUSTRATIONS.emptyLinks} width={120} height={120} alt="" draggable={false} />
          <div className="vellora-inspector-empty">
            這張卡還沒跟別張連起來。打 [[ 引用一張卡,或拖卡片工具列的連結鈕到另一張。
          </div>
        </section>
      ) : (
        <>
          <CardList label="連到這張的卡" ids={incoming} empty="還沒有卡片連到這裡" cards={cards} />
          <CardList label="這張連出去的卡" ids={outgoing} empty="打 [[ 可以連到別張卡" cards={cards} />
        </>
      )}
      <CardList
        label="意思相近"
        ids={neighbors ?? []}
        empty={neighbors ? '這張卡還沒算好語意,稍後再看' : '在搜尋列切到「語意」建立索引後,這裡會出現'}
        cards={cards}
      />
      <section className="vellora-inspector-section">
        <Heading label="標籤" count={tags.length} />
        {tags.length === 0 ? (
          <div className="vellora-inspector-empty">在卡片裡打 #標籤 就會出現在這裡</div>
        ) : (
          <div className="vellora-inspector-tags">
            {tags.map((tag) => (
              <span key={tag} className="vellora-inspector-tag">
                #{tag}
              </span>
            ))}
          </div>
        )}
      </section>
    </aside>
  );
}
