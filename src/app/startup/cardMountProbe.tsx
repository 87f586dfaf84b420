import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { CardView } from '../../board';

/**
 * Milliseconds to render one card view into the board's world layer and lay it out, as its first
 * render on the board costs; the view is removed again afterwards.
 */
export function timeCardMount(cardId: string): number {
  const world = document.querySelector('.vellora-world');
  if (!world) return NaN;
  const host = document.createElement('div');
  world.appendChild(host);
  const root = createRoot(host);
  const started = performance.now();
  flushSync(() => root.render(<CardView cardId={cardId} />));
  void (host.firstElementChild as HTMLElement | null)?.offsetHeight;
  const spent = performance.now() - started;
  root.unmount();
  host.remove();
  return spent;
}
