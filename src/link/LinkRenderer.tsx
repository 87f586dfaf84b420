// Links as vector paths in the world layer, beside the live cards: hoverable, clickable and with a
// context menu. Drawn only while the live tier is active; the draft of a link being drawn always is.

import { memo, type MouseEvent } from 'react';
import { useLinkDraft, bezierD, bezierPath, linkCurve, rectBoundary, resolveNodeBox } from '../canvas';
import { useCardStore, useLinkStore, useSectionStore, fromKindOf, toKindOf } from '../store';
import { useEditingStore, useLinkSelection } from '../session';

export const HIT_WIDTH_PX = 12;

export interface LinkRendererProps {
  visibleCardIds: readonly string[];
  highTier: boolean;
  /** Opens the link menu at a client point; none until the link menu exists. */
  onContextMenu?: (id: string, clientX: number, clientY: number) => void;
}

interface DrawnLink {
  readonly id: string;
  readonly d: string;
  readonly fromId: string;
}

/**
 * Re-renders on any move of a card or section, in the same React pass as the cards themselves: a drag
 * writes the store inside its frame, and the link ends must follow in that frame, not the next.
 */
function useNodeGeometry(): void {
  useCardStore((s) => s.placements);
  useSectionStore((s) => s.sections);
}

function drawnLinks(visibleCardIds: readonly string[]): DrawnLink[] {
  const { links, linkIdsByNodeId } = useLinkStore.getState();
  const placements = useCardStore.getState().placements;
  const sections = useSectionStore.getState().sections;
  const seen = new Set<string>();
  const out: DrawnLink[] = [];
  const visit = (nodeId: string) => {
    for (const id of linkIdsByNodeId.get(nodeId) ?? []) {
      if (seen.has(id)) continue;
      seen.add(id);
      const link = links.get(id);
      if (!link) continue;
      const from = resolveNodeBox(link.fromId, fromKindOf(link), placements, sections);
      const to = resolveNodeBox(link.toId, toKindOf(link), placements, sections);
      if (from && to) out.push({ id, d: bezierD(linkCurve(from, to)), fromId: link.fromId });
    }
  };
  visibleCardIds.forEach(visit);
  for (const id of sections.keys()) visit(id);
  return out;
}

export const LinkRenderer = memo(function LinkRenderer({ visibleCardIds, highTier, onContextMenu }: LinkRendererProps) {
  useNodeGeometry();
  useLinkStore((s) => s.links);
  const linkIdsByNodeId = useLinkStore((s) => s.linkIdsByNodeId);
  const selected = useLinkSelection((s) => s.selectedLinkId);
  const editing = useEditingStore((s) => s.editingCardId);
  const draft = useLinkDraft((s) => (s.fromId === null ? null : `${s.fromKind}|${s.fromId}|${s.toX}|${s.toY}`));
  const focus = editing !== null ? linkIdsByNodeId.get(editing) : undefined;
  const focusSet = focus && focus.size > 0 ? focus : null;
  const lines = highTier ? drawnLinks(visibleCardIds) : [];

  let draftD: string | null = null;
  if (draft !== null) {
    const { fromId, fromKind, toX, toY } = useLinkDraft.getState();
    const box =
      fromId &&
      resolveNodeBox(fromId, fromKind, useCardStore.getState().placements, useSectionStore.getState().sections);
    if (box) {
      const start = rectBoundary(box, toX, toY);
      draftD = bezierPath(start.x, start.y, toX, toY);
    }
  }

  const select = (id: string) => useLinkSelection.getState().select(id);
  return (
    <svg
      className="vellora-links"
      width={1}
      height={1}
      style={{ position: 'absolute', left: 0, top: 0, overflow: 'visible', pointerEvents: 'none' }}
    >
      <defs>
        {(
          [
            ['vellora-arrow', 'var(--ko-text-3)'],
            ['vellora-arrow-active', 'var(--ko-accent-text)'],
            ['vellora-arrow-draft', 'var(--ko-accent-text)'],
          ] as const
        ).map(([id, fill]) => (
          <marker
            key={id}
            id={id}
            viewBox="0 0 10 10"
            refX={10}
            refY={5}
            markerWidth={6}
            markerHeight={6}
            orient="auto-start-reverse"
          >
            <path d="M 0 0 L 10 5 L 0 10 z" fill={fill} />
          </marker>
        ))}
      </defs>
      {lines.map(({ id, d, fromId }) => {
        const focused = focusSet !== null && focusSet.has(id) && fromId === editing;
        const accented = focused || id === selected;
        return (
          <g
            key={id}
            data-link={id}
            className="vellora-link"
            style={{ opacity: focusSet && !focused ? 0.12 : 1, transition: 'opacity 0.18s' }}
            onClick={(e) => {
              e.stopPropagation();
              select(id);
            }}
            onContextMenu={(e: MouseEvent) => {
              e.preventDefault();
              e.stopPropagation();
              select(id);
              onContextMenu?.(id, e.clientX, e.clientY);
            }}
          >
            <path
              d={d}
              fill="none"
              stroke="transparent"
              strokeWidth={HIT_WIDTH_PX}
              vectorEffect="non-scaling-stroke"
              style={{ pointerEvents: 'stroke', cursor: 'pointer' }}
            />
            <path
              className="vellora-link-path"
              d={d}
              fill="none"
              stroke={accented ? 'var(--ko-accent-text)' : 'var(--ko-text-3)'}
              strokeWidth={focused ? 2.6 : id === selected ? 2.5 : 1.6}
              markerEnd={`url(#${accented ? 'vellora-arrow-active' : 'vellora-arrow'})`}
              style={{ pointerEvents: 'none' }}
            />
          </g>
        );
      })}
      {draftD && (
        <path
          d={draftD}
          fill="none"
          stroke="var(--ko-accent-text)"
          strokeWidth={2}
          markerEnd="url(#vellora-arrow-draft)"
          style={{ pointerEvents: 'none' }}
        />
      )}
    </svg>
  );
});
