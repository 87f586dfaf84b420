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
export { followPlacements, queryBounds, searchBounds, storedBoxOf, type StoredBox } from './spatialIndex';
export { notePlacementDelta, consumePlacementDelta } from './placementDelta';
export { CARD_REF_RE, extractWikilinkTargets, syncWikilinks, syncWikilinksNaming } from './wikilinks';
export { writeAndSyncWikilinks } from './writePath';
export { newBlankCardMd, newCardMd, newQuestionSetMd } from './cardTemplates';
export { cardBounds } from './bounds';
export { SnapshotMap } from './snapshotMap';
