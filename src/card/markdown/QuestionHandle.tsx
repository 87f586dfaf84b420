import type { PointerEvent } from 'react';
import { useCardReferenceActions } from './cardReferenceActions';
import { IconConnection } from './IconConnection';

/** Dragged onto another card, makes that card the answer to question n of this card. */
export function QuestionHandle({ n }: { n: number }) {
  const { startAnswerLink } = useCardReferenceActions();
  const onPointerDown = (event: PointerEvent<HTMLSpanElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    startAnswerLink(event.currentTarget, n);
  };
  return (
    <span className="vellora-question-link" title="拖到一張卡上,把它當作這題的答案" onPointerDown={onPointerDown}>
      <IconConnection size={14} />
    </span>
  );
}
