// Shared set-up of the camera tests: a window of a given size and a board of placed cards.

import { useUiStore, useEditingStore, useSelectionStore } from '../session';
import { useCardStore, type Placement } from '../store';
import { useCameraStore } from './cameraStore';

export function setWindowSize(width: number, height: number): void {
  (window as unknown as { happyDOM: { setViewport(v: { width: number; height: number }): void } }).happyDOM.setViewport(
    {
      width,
      height,
    },
  );
}

export function placeCards(placements: Placement[]): void {
  const cards = placements.map((p) => ({ id: p.cardId, md: '', metadata: {}, createdAt: 0, updatedAt: 0 }));
  useCardStore.getState().hydrate(cards, placements);
}

/** A 1280 × 800 window with both side panels closed, the camera at its start, nothing placed or edited. */
export function resetBoard(): void {
  setWindowSize(1280, 800);
  useUiStore.setState({ leftPanelOpen: false, aiPanelOpen: false, leftSidebarWidth: 360, aiPanelWidth: 360 });
  useCameraStore.setState({ x: 0, y: 0, zoom: 1 });
  placeCards([]);
  useEditingStore.getState().setEditing(null);
  useSelectionStore.getState().clear();
}

export function cameraNow() {
  const { x, y, zoom } = useCameraStore.getState();
  return { x, y, zoom };
}
