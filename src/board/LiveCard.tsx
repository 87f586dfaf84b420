// A live card shown read-only: its place and size on the board and its text through the card renderer,
// moved by dragging and resized by its edges. The interactive card view takes its place.

import { memo, type CSSProperties } from 'react';
import { MarkdownView } from '../card/markdown';
import { cardBgFill } from '../card/palette/palette';
import { useCardStore } from '../store/cardStore';
import { useEditingStore } from '../store/editingStore';
import { useCardZOrderStore } from '../store/zOrderStore';
import { COLLAPSED_CARD_H } from '../canvas/linkGeometry';
import { cardHeaderH } from '../canvas/paint/typography';
import { cursorFor, type ResizeDirection } from '../canvas/resize';
import { useCardDrag } from './interaction/useCardDrag';
import { useCardResize } from './interaction/useCardResize';

const HANDLES: readonly (readonly [ResizeDirection, CSSProperties])[] = [
  ['n', { left: 12, right: 12, top: -3, height: 8 }],
  ['s', { left: 12, right: 12, bottom: -3, height: 8 }],
  ['e', { top: 12, bottom: 12, right: -3, width: 8 }],
  ['w', { top: 12, bottom: 12, left: -3, width: 8 }],
  ['nw', { left: -4, top: -4, width: 16, height: 16 }],
  ['ne', { right: -4, top: -4, width: 16, height: 16 }],
  ['sw', { left: -4, bottom: -4, width: 16, height: 16 }],
  ['se', { right: -4, bottom: -4, width: 16, height: 16 }],
];

export const LiveCard = memo(function LiveCard({ id }: { id: string }) {
  const card = useCardStore((s) => s.cards.get(id));
  const placement = useCardStore((s) => s.placements.get(id));
  const isEditing = useEditingStore((s) => s.editingCardId === id);
  const order = useCardZOrderStore((s) => s.order.get(id) ?? 0);
  const collapsed = !!placement?.collapsed;
  const drag = useCardDrag({ cardId: id, isEditing, collapsed });
  const resize = useCardResize(id);
  if (!card || !placement) return null;
  return (
    <div
      data-card={id}
      className="vellora-card"
      onPointerDown={drag.onPointerDown}
      onPointerMove={drag.onPointerMove}
      onPointerUp={drag.onPointerUp}
      onPointerCancel={drag.onPointerUp}
      onLostPointerCapture={drag.onPointerUp}
      style={{
        position: 'absolute',
        left: placement.x,
        top: placement.y,
        width: placement.width,
        height: collapsed ? COLLAPSED_CARD_H : placement.height,
        zIndex: drag.isDragging ? 2500 : isEditing ? 2000 : order,
        background: cardBgFill(card.metadata.color),
        boxShadow: 'inset 0 0 0 1px var(--ko-border)',
        boxSizing: 'border-box',
      }}
    >
      {!collapsed && (
        <div
          className="vellora-card-body"
          style={{ paddingTop: cardHeaderH(card) + 18, paddingInline: 22, height: '100%', overflow: 'hidden' }}
        >
          <MarkdownView md={card.md} />
        </div>
      )}
      {!collapsed &&
        HANDLES.map(([direction, place]) => (
          <div
            key={direction}
            data-resize={direction}
            style={{ position: 'absolute', cursor: cursorFor(direction), ...place }}
            onPointerDown={resize.makeResizeDown(direction)}
            onPointerMove={resize.onResizeMove}
            onPointerUp={resize.onResizeUp}
            onPointerCancel={resize.onResizeUp}
            onLostPointerCapture={resize.onResizeUp}
          />
        ))}
    </div>
  );
});
