export { copyCombinedCards } from './copyCombinedCards';
export { provideBoardPoint, provideCardRefSearch, searchCardsFulltext, worldPointAt } from './editor/services';
export { IconConnection } from './markdown/IconConnection';
export { MarkdownView } from './markdown/MarkdownView';
export { type CardReferenceActions, CardReferenceActionsContext } from './markdown/cardReferenceActions';
export { GrowingMarkdownView } from './markdown/growingText';
export { HIGHLIGHT_BG, HIGHLIGHT_FROM_CODE } from './markdown/inline';
export {
  DETAILS_CLOSE_RE,
  DETAILS_OPEN_RE,
  detailsIsOpen,
  detailsIsSource,
  isBlank,
  SUMMARY_LINE_RE,
  TABLE_ALIGN_RE,
} from './markdown/patterns';
export { previewLines } from './markdown/previewText';
export { firstSourceBlockLine, sourceText } from './markdown/sourceBlock';
export { answerQuestionInMd, cardLayout, isQuestionSet, noteStatus, questionStats } from './markdown/structure';
export { type ParsedTable, parseTable } from './markdown/table';
export { firstLineTitle, stripSourceSections } from './markdown/titles';
export type { HighlightColor } from './markdown/types';
export { subscribeBoardLook } from './palette/boardLook';
export {
  cardBgFill,
  DARK,
  isForcedColors,
  LIGHT,
  pal,
  type Palette,
  readCardColour,
  selectColor,
  sourcePaneFill,
} from './palette/palette';
export { observeResize } from './panes/batchedResize';
export {
  applyPaneResize,
  AUTOFIT_MIN_H,
  blocksSpan,
  fitCardHeight,
  type PaneHeights,
  paneHeightsOf,
  type PaneResize,
  splitCardHeight,
  startPaneResize,
  storedSourcePaneH,
  zoomOf,
} from './panes/paneHeights';
export { getCardScroll, saveCardScroll, sourceScrollKey } from './panes/scrollMemory';
