/** Elements that handle their own presses: live cards, links, section frames and labels. */
export const LIVE_ELEMENT = '[data-card], [data-link], [data-section], [data-section-label]';

export function onLiveElement(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(LIVE_ELEMENT) !== null;
}
