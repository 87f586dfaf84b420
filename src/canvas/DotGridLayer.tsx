import { memo, useLayoutEffect, useRef } from 'react';
import type { Camera } from './camera';
import { currentCamera, useCameraStore } from './cameraStore';
import { boardFrames } from './frameLoop';
import { subscribeBoardLook, pal } from '../card';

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

/**
 * An offset on whole device pixels. A pattern moved by a fraction of a pixel is resampled wherever it is drawn,
 * which costs a frame drawn on the CPU several milliseconds at 100 %.
 */
const snap = (offset: number, dpr: number) => Math.round(offset * dpr) / dpr;

interface Size {
  readonly w: number;
  readonly h: number;
}

/** The grid's style at a base zoom, moved and scaled to the camera; hidden where the dots fade out. */
function gridStyle(camera: Camera, base: number, size: Size, dpr: number): Record<string, string> {
  const alpha = dotOpacity(base);
  if (alpha === 0 || size.w === 0) return { display: 'none' };
  const baseStep = DOT_STEP * base;
  const step = baseStep * (camera.zoom / base);
  return {
    display: '',
    width: `${size.w / REBASE_MIN + 2 * baseStep}px`,
    height: `${size.h / REBASE_MIN + 2 * baseStep}px`,
    backgroundImage: `radial-gradient(circle, rgba(${pal().dotRgb}, ${alpha}) 1px, transparent 1.2px)`,
    backgroundSize: `${baseStep}px ${baseStep}px`,
    transform: `translate(${snap(mod(camera.x, step) - step, dpr)}px, ${snap(mod(camera.y, step) - step, dpr)}px) scale(${camera.zoom / base})`,
  };
}

/**
 * The pattern is rebuilt only when the base zoom changes; between re-bases the grid is moved and scaled. The
 * element is written directly in the board frame's overlay phase, so a pan or zoom renders nothing.
 */
export const DotGridLayer = memo(function DotGridLayer({ size }: { size: Size }) {
  const grid = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    let base = useCameraStore.getState().zoom;
    let zoom = base;
    let settle: ReturnType<typeof setTimeout> | undefined;
    // Only what changed is written: a pan moves the grid and leaves its pattern alone.
    const written = new Map<string, string>();
    const place = () => {
      const camera = currentCamera();
      boardFrames.noteCamera('grid', camera);
      const ratio = camera.zoom / base;
      if (ratio < REBASE_MIN || ratio > REBASE_MAX) base = camera.zoom;
      if (camera.zoom !== zoom) {
        zoom = camera.zoom;
        clearTimeout(settle);
        // The pattern is rebuilt at the zoom where it comes to rest.
        if (zoom !== base)
          settle = setTimeout(() => {
            base = zoom;
            job.mark();
          }, SETTLE_MS);
      }
      for (const [property, value] of Object.entries(gridStyle(camera, base, size, window.devicePixelRatio || 1))) {
        if (written.get(property) === value) continue;
        written.set(property, value);
        element.style.setProperty(
          property.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`),
          value,
        );
      }
    };
    const job = boardFrames.job('overlays', place);
    place();
    const stops = [useCameraStore.subscribe(job.mark), subscribeBoardLook(job.mark), job.stop];
    return () => {
      clearTimeout(settle);
      stops.forEach((stop) => stop());
    };
  }, [size]);
  return (
    <div
      ref={grid}
      className="vellora-dot-grid"
      aria-hidden="true"
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        display: 'none',
        pointerEvents: 'none',
        transformOrigin: '0 0',
        willChange: 'transform',
      }}
    />
  );
});
