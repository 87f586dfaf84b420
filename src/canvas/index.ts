export { CanvasLayer } from './CanvasLayer';
export { DotGridLayer, dotOpacity } from './DotGridLayer';
export { type Camera, getVisibleBounds, MAX_ZOOM, MIN_ZOOM, screenToWorld, worldToScreen } from './camera';
export {
  animateCameraTo,
  cancelCameraAnimation,
  fitAllCardsAnimated,
  fitSelectionAnimated,
  jumpToCard,
  smoothZoomBy,
  ZOOM_STEP,
  zoomAroundCenter,
  zoomTo,
} from './cameraFlights';
export { createCameraFrameBatch } from './cameraFrameBatch';
export { currentCamera, useCameraStore } from './cameraStore';
export { useDropTarget } from './dropTargetStore';
export { driveFrames, type FrameDriver } from './frameDriver';
export { boardFrames, type FrameJob, type LayerCameras } from './frameLoop';
export { type EdgeAutoPan, startEdgeAutoPan } from './interaction/edgeAutoPan';
export { cardsInArea, hitCardAtPoint } from './interaction/geometry';
export { useHoverTitle } from './interaction/hoverTitleStore';
export { LIBRARY_DRAG_IDS_MIME, LIBRARY_DRAG_MIME, placeDroppedCards, readDraggedIds } from './interaction/libraryDrop';
export { findDropTarget, finishLinkDraft } from './interaction/linkDraft';
export { type Direction, jumpToNeighborCard } from './interaction/navigation';
export { flushNudgeHistory, nudgeSelection } from './interaction/nudge';
export { DRAG_MIN_PX, type PlacementDrag, startPlacementDrag } from './interaction/placementDrag';
export { useSnapStore } from './interaction/snap';
export { hasScrollRoom, scrollRegionAtPoint, wheelIsPan, wheelPixels } from './interaction/wheel';
export { useLinkDraft } from './linkDraftStore';
export {
  bezierD,
  bezierPath,
  COLLAPSED_CARD_H,
  linkCurve,
  rectBoundary,
  resolveNodeBox,
  visibleH,
} from './linkGeometry';
export { devicePixelRatioOf } from './paint/drawCanvasLayer';
export { installRecordingPath, recordingContext } from './paint/recordingContext';
export { wayfindingTitle } from './paint/wayfinding';
export { reducedMotion } from './reducedMotion';
export { applyResize, cursorFor, type ResizeDirection, type ResizeLimits } from './resize';
export { takeCanvasDrawLog } from './tiers';
export { useCanvasTiers } from './useCanvasTiers';
export { useWorldTransform } from './useWorldTransform';
export { fitCameraToAllCards, panelsWidth, visibleCardIds, visibleCenterWorld, visibleRect } from './visibleArea';
