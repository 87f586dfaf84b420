// The board area no panel or toolbar covers. The board fills the window, so the window's inner size
// is the board's size.

import { cardBounds, queryBounds, useCardStore } from '../store';
import { useUiStore, type UiState } from '../session';
import { fitCamera, screenToWorld, type Point, type VisibleArea } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';

export const TOOLBAR_HEIGHT = 52;

/** The right information sidebar floats over the board's right edge. */
const SIDEBAR_WIDTH = 320;

/** Left and right strips taken by the open side panels; the right information sidebar floats over the board. */
export function panelInsets(ui: UiState = useUiStore.getState()): { left: number; right: number } {
  return { left: ui.leftPanelOpen ? ui.leftSidebarWidth : 0, right: ui.aiPanelOpen ? ui.aiPanelWidth : 0 };
}

/** The width every open panel takes over the board, the floating sidebar included. */
export function panelsWidth(ui: UiState): number {
  const { left, right } = panelInsets(ui);
  return left + right + (ui.sidebarOpen ? SIDEBAR_WIDTH : 0);
}

export function visibleRect(): VisibleArea {
  const { left, right } = panelInsets();
  return {
    left,
    top: TOOLBAR_HEIGHT,
    width: Math.max(1, window.innerWidth - left - right),
    height: Math.max(1, window.innerHeight - TOOLBAR_HEIGHT),
  };
}

export function visibleCenterScreen(): Point {
  const { left, right } = panelInsets();
  return {
    x: left + (window.innerWidth - left - right) / 2,
    y: TOOLBAR_HEIGHT + (window.innerHeight - TOOLBAR_HEIGHT) / 2,
  };
}

/** Where new cards go: the world point under the centre of the visible area. */
export function visibleCenterWorld(): Point {
  const centre = visibleCenterScreen();
  return screenToWorld(centre.x, centre.y, currentCamera());
}

export function visibleCardIds(): string[] {
  const area = visibleRect();
  const camera = currentCamera();
  const topLeft = screenToWorld(area.left, area.top, camera);
  const bottomRight = screenToWorld(area.left + area.width, area.top + area.height, camera);
  return queryBounds({ minX: topLeft.x, minY: topLeft.y, maxX: bottomRight.x, maxY: bottomRight.y });
}

/** Sets the camera at once to show every placed card; leaves it alone when no card is placed. */
export function fitCameraToAllCards(): void {
  const bounds = cardBounds(useCardStore.getState().placements.values());
  if (bounds) useCameraStore.getState().setCamera(fitCamera(bounds, visibleRect()));
}
