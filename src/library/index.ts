export { CardInspector } from './CardInspector';
export { CARD_COLORS } from './ColorSwatchRow';
export { LeftSidebar } from './LeftSidebar';
export { PanelOverlays } from './PanelOverlays';
export { useCanvasContextMenu, useLinkContextMenu, useSectionContextMenu, useSectionEditor } from './menuStores';
