export {
  AI_ORIGIN_KEYS,
  type Bounds,
  type Box,
  type Card,
  type CardMetadata,
  DEFAULT_CARD_HEIGHT,
  DEFAULT_CARD_WIDTH,
  fromKindOf,
  isCollapsed,
  type Link,
  type LinkType,
  NEW_SECTION_LABEL,
  type NodeKind,
  type Placement,
  type Section,
  SECTION_COLORS,
  toKindOf,
} from './types';
export {
  type CardState,
  type CardWithPlacement,
  type MetadataEntry,
  type PositionMove,
  useCardStore,
} from './cardStore';
export {
  buildLinkIndexes,
  type LinkIndexes,
  linksForNode,
  type LinkState,
  replaceWikilinks,
  useLinkStore,
} from './linkStore';
export { type SectionState, useSectionStore } from './sectionStore';
export { bboxOfPlacements, cardsInSection, SECTION_BBOX_PADDING } from './sectionGeometry';
export { type SelectionState, useSelectionStore } from './selectionStore';
export {
  activeEditorCardId,
  type EditingState,
  flushActiveEditor,
  insertIntoActiveEditor,
  registerActiveEditorFlush,
  registerActiveEditorInsert,
  type ScreenPoint,
  unregisterActiveEditorFlush,
  unregisterActiveEditorInsert,
  useEditingStore,
} from './editingStore';
export { type CardZOrderState, useCardZOrderStore } from './zOrderStore';
export { FLASH_MS, type NewCardFlashState, useNewCardFlash } from './newCardFlash';
export { type LinkSelectionState, useLinkSelection } from './linkSelection';
export { queryBounds, searchBounds, storedBoxOf, type StoredBox } from './spatialIndex';
export { notePlacementDelta, consumePlacementDelta } from './placementDelta';
export { holdHeightFit, holdHeightFits, takeHeldHeightFits } from './heightFitHold';
export { CARD_REF_RE, extractWikilinkTargets, syncWikilinks, syncWikilinksNaming } from './wikilinks';
export { writeAndSyncWikilinks } from './writePath';
export { newBlankCardMd, newCardMd, newQuestionSetMd } from './cardTemplates';
export { cardBounds } from './bounds';
export { useUiStore, type UiState, type SidebarTab, type LeftPanelTab, type SettingsTab } from './uiStore';
export { FULL_CARD_ZOOM_DEFAULT, FULL_CARD_ZOOM_OPTIONS, SOURCE_PANE_MAX_H, type WheelMode } from './keptPrefs';
export { SnapshotMap } from './snapshotMap';
