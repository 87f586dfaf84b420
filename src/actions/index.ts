// Operations that join the stores with the camera, the link draft or the open panels; the board,
// the menus and the card views call them.
export { createCardAt, createCardWithMd, deleteCards, duplicateCards } from './cardOperations';
export { createSectionFromSelectionOrCenter } from './createSection';
export { answerQuestionOnCard, startQuestionLinkDraft } from './questionLinks';
export { jumpToReferencedCard } from './jumpToReferencedCard';
export { cardReferenceActions } from './cardReferenceActions';
