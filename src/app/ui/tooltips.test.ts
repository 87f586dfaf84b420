// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTooltips, TOOLTIP_DELAY_MS } from './tooltips';

let uninstall: () => void;
let button: HTMLButtonElement;

const tooltip = () => document.querySelector('[role="tooltip"]')?.textContent ?? null;
const hover = (el: Element) => el.dispatchEvent(new PointerEvent('pointerover', { bubbles: true }));

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = '<button title="展開卡片"><svg></svg></button>';
  button = document.querySelector('button')!;
  uninstall = installTooltips();
});

afterEach(() => {
  uninstall();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('tooltips', () => {
  it('shows the title after the delay and follows it when the button changes state', async () => {
    hover(button.firstElementChild!);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1);
    expect(tooltip()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(tooltip()).toBe('展開卡片');
    button.title = '摺疊只顯示標題';
    await Promise.resolve();
    expect(tooltip()).toBe('摺疊只顯示標題');
  });

  it('goes once the button is pressed and stays away until the pointer comes back', () => {
    hover(button);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 2);
    expect(tooltip()).toBeNull();
  });

  it('shows nothing while a menu is open', () => {
    document.body.insertAdjacentHTML('beforeend', '<div role="menu"></div>');
    hover(button);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(tooltip()).toBeNull();
  });
});
