import { useEffect, useState } from 'react';
import { useCardStore } from '../store';
import { useCameraStore, boardFrames } from '../canvas';

export const HUD_REFRESH_MS = 500;

export interface HudCounts {
  readonly live: number;
  readonly painted: number;
}

export function hudText(cards: number, live: number, painted: number, zoom: number, drawMs: number): string {
  return `cards: ${cards}  DOM: ${live}  canvas: ${painted}  zoom: ${Math.round(zoom * 100)}%  draw: ${drawMs.toFixed(1)}ms`;
}

/** The performance line; the style sheet shows it only while the root element carries data-perf-hud. */
export function PerfHud({ counts }: { counts: { readonly current: HudCounts } }) {
  const [text, setText] = useState('');
  useEffect(() => {
    const refresh = () =>
      setText(
        hudText(
          useCardStore.getState().cards.size,
          counts.current.live,
          counts.current.painted,
          useCameraStore.getState().zoom,
          boardFrames.state.tiers.drawMs,
        ),
      );
    refresh();
    const timer = setInterval(refresh, HUD_REFRESH_MS);
    return () => clearInterval(timer);
  }, [counts]);
  return <div className="vellora-hud">{text}</div>;
}
