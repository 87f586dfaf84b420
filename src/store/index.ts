export { cardBounds } from './bounds';
export { type CardState, type CardWithPlacement, useCardStore } from './cardStore';
export { newBlankCardMd, newCardMd, newQuestionSetMd } from './cardTemplates';
export { linksForNode, type LinkState, useLinkStore } from './linkStore';
export { changedSinceLoad } from './loadedTexts';
export { bboxOfPlacements } from './sectionGeometry';
export { type SectionState, useSectionStore } from './sectionStore';
export { SnapshotMap } from './snapshotMap';
export { followPlacements, queryBounds, searchBounds, storedBoxOf } from './spatialIndex';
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
  NEW_SECTION_LABEL,
  type NodeKind,
  type Placement,
  type Section,
  SECTION_COLORS,
  toKindOf,
} from './types';
export { CARD_REF_RE, syncWikilinks, syncWikilinksNaming } from './wikilinks';
export { writeAndSyncWikilinks } from './writePath';
