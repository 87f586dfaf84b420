import { createContext, useContext } from 'react';

/**
 * What the interactive parts of a card text do. Going to a card or drawing an answer link moves the
 * camera and the board, so the layer that shows the cards provides these.
 */
export interface CardReferenceActions {
  /** A click on a reference chip. */
  jumpToReferencedCard(cardId: string): void;
  /** A primary press on the answer handle of question n: drag it onto the card that answers it. */
  startAnswerLink(handle: Element, n: number): void;
  /**
   * A primary press on a question handle in the editor: draws from the card holding the handle; a drop on
   * another card calls `onDrop` with that card's id. False when the handle sits in no placed card.
   */
  startQuestionLinkDraft(handle: Element, onDrop: (targetId: string) => void): boolean;
}

const NO_ACTIONS: CardReferenceActions = {
  jumpToReferencedCard: () => {},
  startAnswerLink: () => {},
  startQuestionLinkDraft: () => false,
};

export const CardReferenceActionsContext = createContext<CardReferenceActions>(NO_ACTIONS);

export function useCardReferenceActions(): CardReferenceActions {
  return useContext(CardReferenceActionsContext);
}
