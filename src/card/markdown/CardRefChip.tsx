import type { MouseEvent } from 'react';
import { useCardStore } from '../../store';
import { useCardReferenceActions } from './cardReferenceActions';
import { previewLabel } from './titles';

/** A reference to another card, labelled by that card's first line and kept current with it. */
export function CardRefChip({ targetId }: { targetId: string }) {
  const md = useCardStore((state) => state.cards.get(targetId)?.md);
  const missing = md === undefined;
  const label = previewLabel(md);
  const { jumpToReferencedCard } = useCardReferenceActions();
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    jumpToReferencedCard(targetId);
  };
  return (
    <span
      className={missing ? 'vellora-card-ref is-missing' : 'vellora-card-ref'}
      title={missing ? `找不到卡片 ${targetId}` : label}
      onClick={onClick}
    >
      {label}
    </span>
  );
}
