// Split panes and card height: what the card view and the card editor share.
export {
  AUTOFIT_MAX_H,
  AUTOFIT_MIN_H,
  applyPaneResize,
  blocksSpan,
  notesPaneHeightOf,
  paneHeightsOf,
  resizeCardForSourceToggle,
  sourcePaneHeightOf,
  splitCardHeight,
  startPaneResize,
  storedSourcePaneH,
  type PaneHeights,
  type PaneResize,
} from './paneHeights';
export { getCardScroll, saveCardScroll, sourceScrollKey } from './scrollMemory';
export { scrollCaretWithinCard, scrollCaretWithinPane } from './scrollCaretWithinPane';
export { editorNaturalHeight, useEditorAutoFit } from './useEditorAutoFit';
export { useCardScrollMemory } from './useCardScrollMemory';
export { usePaneDrag, type PaneDrag } from './usePaneDrag';
export { useSplitPanes } from './useSplitPanes';
