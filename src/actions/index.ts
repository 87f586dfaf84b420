// Operations that join the stores with the camera, the link draft or the open panels; the board,
// the menus and the card views call them.
export { createCardAt, createCardWithMd, deleteCards, duplicateCards } from './cardOperations';
export { cardReferenceActions } from './cardReferenceActions';
export { createSectionFromSelectionOrCenter } from './createSection';
