import { useLayoutEffect, useRef, type MouseEvent, type PointerEvent, type RefObject } from 'react';
import { IconConnection } from '../card';
import { currentCamera, useCameraStore, boardFrames } from '../canvas';

export const HEADER_GAP = 6;
export const EMPTY_LABEL = '未命名群組';
const SHADOW = '0 1px 2px rgba(0, 0, 0, 0.08)';

export interface SectionHeaderProps {
  label: string;
  color: string;
  width: number;
  isDragging: boolean;
  onPointerDown: (e: PointerEvent) => void;
  onContextMenu: (e: MouseEvent) => void;
  onLabelDoubleClick: () => void;
  onConnectionDown: (e: PointerEvent) => void;
}

/** Below 100 % the header keeps its screen size; from 100 % up it grows with the board. */
export function headerScale(zoom: number): number {
  return zoom < 1 ? 1 / zoom : 1;
}

export function labelMaxWidth(width: number, zoom: number): number {
  return zoom < 1 ? Math.max(120, width * zoom - 34) : Math.max(48, width - 34);
}

/**
 * Sizes the header to the zoom in the overlay phase of the board's frame, with the camera every other layer of
 * that frame shows; a zoom renders nothing.
 */
function useHeaderZoom(
  header: RefObject<HTMLDivElement | null>,
  label: RefObject<HTMLDivElement | null>,
  width: number,
): void {
  useLayoutEffect(() => {
    const headerElement = header.current;
    const labelElement = label.current;
    if (!headerElement || !labelElement) return;
    const place = () => {
      const { zoom } = currentCamera();
      const transform = `scale(${headerScale(zoom)})`;
      const maxWidth = `${labelMaxWidth(width, zoom)}px`;
      // Above 100 % neither changes: a zoom step there writes nothing.
      if (headerElement.style.transform !== transform) headerElement.style.transform = transform;
      if (labelElement.style.maxWidth !== maxWidth) labelElement.style.maxWidth = maxWidth;
    };
    place();
    const job = boardFrames.job('overlays', place);
    const unsubscribe = useCameraStore.subscribe((now, before) => now.zoom !== before.zoom && job.mark());
    return () => {
      unsubscribe();
      job.stop();
    };
  }, [header, label, width]);
}

export function SectionHeader(props: SectionHeaderProps) {
  const { label, color, width, isDragging } = props;
  const header = useRef<HTMLDivElement>(null);
  const labelBox = useRef<HTMLDivElement>(null);
  useHeaderZoom(header, labelBox, width);
  return (
    <div
      ref={header}
      className="vellora-section-header"
      style={{
        position: 'absolute',
        left: 0,
        bottom: `calc(100% + ${HEADER_GAP}px)`,
        display: 'flex',
        alignItems: 'center',
        gap: 6,
        transformOrigin: '0 100%',
        pointerEvents: 'none',
        whiteSpace: 'nowrap',
      }}
    >
      <div
        ref={labelBox}
        data-section-label=""
        title="拖曳移動群組,雙擊改名"
        onPointerDown={props.onPointerDown}
        onContextMenu={props.onContextMenu}
        onDoubleClick={(e) => {
          e.stopPropagation();
          props.onLabelDoubleClick();
        }}
        style={{
          pointerEvents: 'auto',
          padding: '3px 10px',
          background: color,
          color: 'var(--ko-text-on-color)',
          borderRadius: 8,
          fontSize: 14,
          fontWeight: 600,
          lineHeight: '20px',
          letterSpacing: '0.01em',
          userSelect: 'none',
          boxShadow: SHADOW,
          cursor: isDragging ? 'grabbing' : 'grab',
          overflow: 'hidden',
          textOverflow: 'ellipsis',
        }}
      >
        {label || EMPTY_LABEL}
      </div>
      <button
        type="button"
        title="拖到卡片或別的群組建立連線"
        onPointerDown={props.onConnectionDown}
        style={{
          pointerEvents: 'auto',
          width: 26,
          height: 26,
          borderRadius: 8,
          border: 'none',
          padding: 0,
          display: 'grid',
          placeItems: 'center',
          background: color,
          color: 'var(--ko-text-on-color)',
          boxShadow: SHADOW,
          cursor: 'crosshair',
        }}
      >
        <IconConnection size={14} />
      </button>
    </div>
  );
}
