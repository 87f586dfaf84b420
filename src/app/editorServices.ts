// Hands the card editor the page's full-text search and the board's screen-to-world mapping.
import { screenToWorld, useCameraStore } from '../canvas';
import { provideBoardPoint, provideCardRefSearch } from '../card';
import { searchFulltext } from '../search';

export function provideCardSearch(): () => void {
  return provideCardRefSearch(searchFulltext);
}

export function provideBoardPointMapping(): () => void {
  return provideBoardPoint((clientX, clientY) => {
    const board = document.querySelector('.vellora-canvas');
    if (!board) return null;
    const box = board.getBoundingClientRect();
    return screenToWorld(clientX - box.left, clientY - box.top, useCameraStore.getState());
  });
}
