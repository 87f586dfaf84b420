import { useCardStore } from '../../store';
import { zoomOf } from '../../card';

export const AUTO_HEIGHT_MIN = 80;
export const AUTO_HEIGHT_MAX = 1_200;
const AUTO_HEIGHT_SLACK = 16;

/** Drops the hand-set height and fits the card to its toolbar and content; no undo step. */
export function resetToAutoHeight(cardId: string): void {
  const store = useCardStore.getState();
  store.setMetadata(cardId, { manualHeight: false });
  const root = document.querySelector<HTMLElement>(`[data-card="${CSS.escape(cardId)}"]`);
  const body = root?.querySelector<HTMLElement>('.vellora-card-body');
  const placement = useCardStore.getState().placements.get(cardId);
  if (!root || !body || !placement) return;
  const toolbar = root.querySelector('[data-card-toolbar]');
  const toolbarH = toolbar ? toolbar.getBoundingClientRect().height / zoomOf(root) : 0;
  const height = Math.min(AUTO_HEIGHT_MAX, Math.max(AUTO_HEIGHT_MIN, toolbarH + body.scrollHeight + AUTO_HEIGHT_SLACK));
  store.resizePlacement(cardId, placement.width, Math.round(height));
}
