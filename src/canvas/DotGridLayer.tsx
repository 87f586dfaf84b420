import { memo, useEffect, useState } from 'react';
import { useCameraStore } from './cameraStore';
import { subscribeBoardLook } from '../card/palette/boardLook';
import { pal } from '../card/palette/palette';

export const DOT_STEP = 22;
export const DOT_FADE_FROM = 0.4;
export const DOT_FADE_TO = 0.65;
export const SETTLE_MS = 200;
export const REBASE_MIN = 0.75;
export const REBASE_MAX = 1.25;

export function dotOpacity(base: number): number {
  return Math.min(1, Math.max(0, (base - DOT_FADE_FROM) / (DOT_FADE_TO - DOT_FADE_FROM)));
}

/** Non-negative remainder. */
const mod = (a: number, m: number) => ((a % m) + m) % m;

/** The pattern is rebuilt only when the base zoom changes; between re-bases the grid is moved and scaled. */
export const DotGridLayer = memo(function DotGridLayer({ size }: { size: { readonly w: number; readonly h: number } }) {
  const camera = useCameraStore((s) => s);
  const [base, setBase] = useState(camera.zoom);
  const [, setLook] = useState(0);
  useEffect(() => subscribeBoardLook(() => setLook((n) => n + 1)), []);
  const ratio = camera.zoom / base;
  const outside = ratio < REBASE_MIN || ratio > REBASE_MAX;
  useEffect(() => {
    if (outside) {
      setBase(camera.zoom);
      return;
    }
    if (camera.zoom === base) return;
    const timer = setTimeout(() => setBase(camera.zoom), SETTLE_MS);
    return () => clearTimeout(timer);
  }, [camera.zoom, base, outside]);

  const effectiveBase = outside ? camera.zoom : base;
  const alpha = dotOpacity(effectiveBase);
  if (alpha === 0 || size.w === 0) return null;
  const baseStep = DOT_STEP * effectiveBase;
  const s = camera.zoom / effectiveBase;
  const step = baseStep * s;
  const ox = mod(camera.x, step);
  const oy = mod(camera.y, step);
  const dot = `rgba(${pal().dotRgb}, ${alpha})`;
  return (
    <div
      className="vellora-dot-grid"
      aria-hidden="true"
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        width: size.w / REBASE_MIN + 2 * baseStep,
        height: size.h / REBASE_MIN + 2 * baseStep,
        pointerEvents: 'none',
        backgroundImage: `radial-gradient(circle, ${dot} 1px, transparent 1.2px)`,
        backgroundSize: `${baseStep}px ${baseStep}px`,
        transformOrigin: '0 0',
        transform: `translate(${ox - step}px, ${oy - step}px) scale(${s})`,
        willChange: 'transform',
      }}
    />
  );
});
