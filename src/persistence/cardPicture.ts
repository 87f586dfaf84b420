// A picture of one card as PNG: the card's raw text in a fixed light look, laid out off screen and
// drawn at pixel ratio 2 on white. The renderer is loaded on first use.
import { FONT_FAMILY } from '../lib';
import type { Card, Placement } from '../store';

const EXPORT_STYLE = [
  'position: fixed',
  'left: -9999px',
  'top: 0',
  'background: #ffffff',
  'border: 0.5px solid #e8e8ed',
  'border-radius: 10px',
  'padding: 16px 18px',
  'font-size: 14px',
  'line-height: 1.7',
  'color: #3a3a45',
  `font-family: ${FONT_FAMILY}`,
  'box-shadow: 0 1px 2px rgba(15,15,30,.04), 0 8px 24px -12px rgba(15,15,30,.08)',
  'box-sizing: border-box',
  'white-space: pre-wrap',
  'word-break: break-word',
];

/** The off-screen element a card is pictured from; the caller removes it. */
export function renderCardOffscreen(card: Card, placement: Placement): HTMLElement {
  const element = document.createElement('div');
  element.className = 'vellora-card vellora-card-export';
  element.style.cssText = [
    ...EXPORT_STYLE.slice(0, 3),
    `width: ${placement.width}px`,
    `min-height: ${placement.height}px`,
    ...EXPORT_STYLE.slice(3),
  ].join('; ');
  element.textContent = card.md;
  document.body.appendChild(element);
  return element;
}

/** Whether every pixel is white: the web view may hand back an empty first drawing. */
function isBlank(canvas: HTMLCanvasElement): boolean {
  const context = canvas.getContext('2d');
  if (!context || canvas.width === 0 || canvas.height === 0) return false;
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] !== 255 || data[i + 1] !== 255 || data[i + 2] !== 255) return false;
  }
  return true;
}

const DRAW_ATTEMPTS = 3;

/** The base64 text of the card's PNG; the element is gone afterwards, whatever happened. */
export async function pictureCard(card: Card, placement: Placement): Promise<string> {
  const { toCanvas } = await import('html-to-image');
  const element = renderCardOffscreen(card, placement);
  try {
    const options = {
      pixelRatio: 2,
      backgroundColor: '#ffffff',
      // Fonts come from the system: embedding web fonts would need the network.
      skipFonts: true,
      // The clone keeps the element's own fixed place off screen, and a fixed element draws nothing
      // inside the picture: the clone alone lies in the flow.
      style: { position: 'static' },
    };
    let canvas = await toCanvas(element, options);
    for (let attempt = 1; attempt < DRAW_ATTEMPTS && isBlank(canvas); attempt++) {
      canvas = await toCanvas(element, options);
    }
    const url = canvas.toDataURL('image/png');
    return url.slice(url.indexOf(',') + 1);
  } finally {
    element.remove();
  }
}
