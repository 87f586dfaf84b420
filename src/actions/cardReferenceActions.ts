import type { CardReferenceActions } from '../card';
import { jumpToReferencedCard } from './jumpToReferencedCard';
import { answerQuestionOnCard, startQuestionLinkDraft } from './questionLinks';

/** The board's answers to a card text's reference chips and question handles. */
export const cardReferenceActions: CardReferenceActions = {
  jumpToReferencedCard,
  startAnswerLink: (handle, n) => {
    startQuestionLinkDraft(handle, (targetId, cardId) => answerQuestionOnCard(cardId, n, targetId));
  },
  startQuestionLinkDraft,
};
