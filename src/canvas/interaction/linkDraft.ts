// Drawing a link: which element or card the loose end is over, which pairs may be linked, and the link
// made when the draft ends.

import { pushHistory } from '../../history';
import {
  linksForNode,
  useCardStore,
  useLinkStore,
  useSectionStore,
  type Box,
  type Link,
  type NodeKind,
} from '../../store';
import { screenToWorld } from '../camera';
import { currentCamera } from '../cameraStore';
import { useLinkDraft } from '../linkDraftStore';
import { cardsInArea, drawnBox } from './geometry';

export interface Node {
  readonly id: string;
  readonly kind: NodeKind;
}

/** Board pixels around the pointer within which a card or section still counts as the target. */
export const DROP_TOLERANCE_PX = 24;

function boxOf(node: Node): Box | null {
  if (node.kind === 'section') return useSectionStore.getState().sections.get(node.id) ?? null;
  const p = useCardStore.getState().placements.get(node.id);
  return p ? { x: p.x, y: p.y, width: p.width, height: p.height } : null;
}

const contains = (b: Box, x: number, y: number) => x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
const centreIn = (a: Box, b: Box) => contains(b, a.x + a.width / 2, a.y + a.height / 2);

export function isLinkPairAllowed(a: Node, b: Node): boolean {
  if (a.id === b.id) return false;
  if (a.kind === 'card' && b.kind === 'card') return true;
  const boxA = boxOf(a);
  const boxB = boxOf(b);
  if (!boxA || !boxB) return false;
  if (a.kind === 'card') return !centreIn(boxA, boxB);
  if (b.kind === 'card') return !centreIn(boxB, boxA);
  return !centreIn(boxA, boxB) && !centreIn(boxB, boxA);
}

export interface PointerAt {
  readonly clientX: number;
  readonly clientY: number;
}

/** The allowed card or section under the pointer, or near it within the tolerance. */
export function findDropTarget(pointer: PointerAt, source: Node, board: Element): Node | null {
  const allowed = (node: Node) => isLinkPairAllowed(source, node);
  const el = document.elementFromPoint(pointer.clientX, pointer.clientY);
  const cardId = el?.closest('[data-card]')?.getAttribute('data-card');
  if (cardId && allowed({ id: cardId, kind: 'card' })) return { id: cardId, kind: 'card' };
  const sectionId = el?.closest('[data-section]')?.getAttribute('data-section');
  if (sectionId && allowed({ id: sectionId, kind: 'section' })) return { id: sectionId, kind: 'section' };

  const rect = board.getBoundingClientRect();
  const camera = currentCamera();
  const w = screenToWorld(pointer.clientX - rect.left, pointer.clientY - rect.top, camera);
  const t = DROP_TOLERANCE_PX / camera.zoom;
  const { placements } = useCardStore.getState();
  let best: { id: string; d: number } | null = null;
  for (const id of cardsInArea({ minX: w.x - t, minY: w.y - t, maxX: w.x + t, maxY: w.y + t })) {
    if (!allowed({ id, kind: 'card' })) continue;
    const b = drawnBox(placements.get(id)!);
    const d = Math.hypot(b.x + b.width / 2 - w.x, b.y + b.height / 2 - w.y);
    if (!best || d < best.d) best = { id, d };
  }
  if (best) return { id: best.id, kind: 'card' };

  let section: { id: string; area: number } | null = null;
  for (const s of useSectionStore.getState().sections.values()) {
    const grown = { x: s.x - t, y: s.y - t, width: s.width + 2 * t, height: s.height + 2 * t };
    if (!contains(grown, w.x, w.y) || !allowed({ id: s.id, kind: 'section' })) continue;
    const area = s.width * s.height;
    if (!section || area < section.area) section = { id: s.id, area };
  }
  return section ? { id: section.id, kind: 'section' } : null;
}

/** Ends the running draft at the target; makes and records a link unless one leads that way already. */
export function finishLinkDraft(target: Node | null): void {
  const draft = useLinkDraft.getState();
  const hover: Node | null =
    draft.hoverTargetId !== null && draft.hoverTargetKind !== null
      ? { id: draft.hoverTargetId, kind: draft.hoverTargetKind }
      : null;
  const ended = draft.end();
  const to = hover ?? target;
  if (!ended || !to || to.id === ended.id) return;
  if (ended.onDrop) {
    if (to.kind === 'card') ended.onDrop(to.id);
    return;
  }
  if (linksForNode(ended.id).some((l) => l.fromId === ended.id && l.toId === to.id)) return;
  const link: Link = {
    id: crypto.randomUUID(),
    fromId: ended.id,
    toId: to.id,
    ...(ended.kind === 'section' ? { fromKind: 'section' as const } : {}),
    ...(to.kind === 'section' ? { toKind: 'section' as const } : {}),
    type: 'manual',
    createdAt: Date.now(),
  };
  useLinkStore.getState().addLink(link);
  pushHistory({ kind: 'addLink', link });
}
