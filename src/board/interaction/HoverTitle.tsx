// The title of a small painted card under the pointer.

import { useHoverTitle, wayfindingTitle } from '../../canvas';
import { useCardStore } from '../../store';

export function HoverTitle() {
  const { id, x, y } = useHoverTitle();
  const card = useCardStore((s) => (id === null ? undefined : s.cards.get(id)));
  if (!card) return null;
  const title = wayfindingTitle(card).text || '(空白卡片)';
  return (
    <div className="vellora-hover-title" role="tooltip" style={{ left: x + 12, top: y + 16 }}>
      {title}
    </div>
  );
}
