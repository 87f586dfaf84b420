// Cards dragged from the card library onto the board.

import type { DragEvent } from 'react';
import { screenToWorld, currentCamera, LIBRARY_DRAG_MIME, placeDroppedCards, readDraggedIds } from '../../canvas';

export function onLibraryDragOver(e: DragEvent<HTMLElement>): void {
  if (!e.dataTransfer.types.includes(LIBRARY_DRAG_MIME)) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = 'copy';
}

export function onLibraryDrop(e: DragEvent<HTMLElement>): void {
  const ids = readDraggedIds(e.dataTransfer);
  if (ids.length === 0) return;
  e.preventDefault();
  const r = e.currentTarget.getBoundingClientRect();
  const w = screenToWorld(e.clientX - r.left, e.clientY - r.top, currentCamera());
  placeDroppedCards(ids, w.x, w.y);
}
