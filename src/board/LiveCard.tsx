// A live card shown read-only: its place and size on the board and its text through the card renderer.
// The interactive card view takes its place.

import { memo } from 'react';
import { MarkdownView } from '../card/markdown';
import { cardBgFill } from '../card/palette/palette';
import { useCardStore } from '../store/cardStore';
import { COLLAPSED_CARD_H } from '../canvas/linkGeometry';
import { cardHeaderH } from '../canvas/paint/typography';

export const LiveCard = memo(function LiveCard({ id }: { id: string }) {
  const card = useCardStore((s) => s.cards.get(id));
  const placement = useCardStore((s) => s.placements.get(id));
  if (!card || !placement) return null;
  const collapsed = !!placement.collapsed;
  return (
    <div
      data-card={id}
      className="vellora-card"
      style={{
        position: 'absolute',
        left: placement.x,
        top: placement.y,
        width: placement.width,
        height: collapsed ? COLLAPSED_CARD_H : placement.height,
        background: cardBgFill(card.metadata.color),
        boxShadow: 'inset 0 0 0 1px var(--ko-border)',
        overflow: 'hidden',
        boxSizing: 'border-box',
      }}
    >
      {!collapsed && (
        <div className="vellora-card-body" style={{ paddingTop: cardHeaderH(card) + 18, paddingInline: 22 }}>
          <MarkdownView md={card.md} />
        </div>
      )}
    </div>
  );
});
