// The desktop program's tooltips, drawn by the page from the elements' titles (the host leaves WebKit's own out):
// placed inside the window, never shown while a menu or popover is open, gone once the element is pressed, and
// showing the title the element has now, so a button that changed its state says so.
import { placeElement } from '../../lib';

export const TOOLTIP_DELAY_MS = 600;
const OPEN_MENUS = '[role="menu"], .vellora-mst-popover, .vellora-section-editor, .vellora-tag-picker';

export function installTooltips(): () => void {
  let target: HTMLElement | null = null;
  let timer = 0;
  let tip: HTMLDivElement | null = null;
  const observer = new MutationObserver(() => {
    if (tip) show();
  });

  const hide = () => {
    window.clearTimeout(timer);
    tip?.remove();
    tip = null;
  };
  const release = () => {
    hide();
    observer.disconnect();
    target = null;
  };
  function show() {
    const text = target?.isConnected ? (target.getAttribute('title') ?? '') : '';
    if (text === '' || document.querySelector(OPEN_MENUS)) {
      hide();
      return;
    }
    if (!tip) {
      tip = document.createElement('div');
      tip.className = 'vellora-tooltip';
      tip.setAttribute('role', 'tooltip');
      document.body.appendChild(tip);
    }
    tip.textContent = text;
    placeElement(tip, target!.getBoundingClientRect(), { gap: 6, align: 'center' });
  }

  const onOver = (e: PointerEvent) => {
    const el = e.target instanceof Element ? e.target.closest<HTMLElement>('[title]') : null;
    if (el === target) return;
    release();
    if (!el) return;
    target = el;
    observer.observe(el, { attributes: true, attributeFilter: ['title'] });
    timer = window.setTimeout(show, TOOLTIP_DELAY_MS);
  };
  const onOut = (e: PointerEvent) => {
    if (target && !(e.relatedTarget instanceof Node && target.contains(e.relatedTarget))) release();
  };

  document.addEventListener('pointerover', onOver, true);
  document.addEventListener('pointerout', onOut, true);
  for (const name of ['pointerdown', 'keydown', 'wheel', 'scroll'] as const) window.addEventListener(name, hide, true);
  return () => {
    release();
    document.removeEventListener('pointerover', onOver, true);
    document.removeEventListener('pointerout', onOut, true);
    for (const name of ['pointerdown', 'keydown', 'wheel', 'scroll'] as const)
      window.removeEventListener(name, hide, true);
  };
}
