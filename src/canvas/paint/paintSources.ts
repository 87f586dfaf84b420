// What one paint of the drawing surface reads from the stores, taken once at the start of the paint, and
// whether a later state differs in anything the surface shows: a change to a card off screen, or to a part
// of a store the surface never reads, must cost no paint.

import {
  useCardStore,
  type CardState,
  useLinkStore,
  type LinkState,
  useSectionStore,
  type SectionState,
} from '../../store';
import {
  useEditingStore,
  useLinkSelection,
  useSelectionStore,
  useCardZOrderStore,
  useUiStore,
  type UiState,
} from '../../session';
import { useLinkDraft } from '../linkDraftStore';
import { currentCamera } from '../cameraStore';
import type { Camera } from '../camera';
import { isForcedColors, pal, selectColor, type Palette } from '../../card';

export interface PaintSources {
  readonly camera: Camera;
  readonly cards: CardState['cards'];
  readonly placements: CardState['placements'];
  readonly links: LinkState['links'];
  readonly linkIdsByNodeId: LinkState['linkIdsByNodeId'];
  readonly inboundCountByCardId: LinkState['inboundCountByCardId'];
  readonly sections: SectionState['sections'];
  readonly selectedIds: ReadonlySet<string>;
  readonly zOrder: ReadonlyMap<string, number>;
  readonly editingId: string | null;
  readonly selectedLinkId: string | null;
  readonly linkDraftFrom: string | null;
  readonly linkDraftHover: string | null;
  readonly fullCardZoom: number;
  readonly sourcePaneH: number;
  readonly tagFilter: string | null;
  readonly palette: Palette;
  /** The system's forced colours are in force: card colours are not shown. */
  readonly forcedColours: boolean;
  readonly selectColour: string;
}

/** Whether the interface state changed in anything the painted board shows. */
export function paintedSettingsChanged(a: UiState, b: UiState): boolean {
  return a.fullCardZoom !== b.fullCardZoom || a.sourcePaneH !== b.sourcePaneH || a.tagFilter !== b.tagFilter;
}

/** What drawing one card's look reads: the cards its answer chips name, its backlink count, the palette. */
export type CardLookSources = Pick<
  PaintSources,
  'cards' | 'inboundCountByCardId' | 'fullCardZoom' | 'palette' | 'forcedColours'
>;

export function readPaintSources(): PaintSources {
  const { cards, placements } = useCardStore.getState();
  const { links, linkIdsByNodeId, inboundCountByCardId } = useLinkStore.getState();
  const draft = useLinkDraft.getState();
  const settings = useUiStore.getState();
  return {
    camera: currentCamera(),
    cards,
    placements,
    links,
    linkIdsByNodeId,
    inboundCountByCardId,
    sections: useSectionStore.getState().sections,
    selectedIds: useSelectionStore.getState().selectedIds,
    zOrder: useCardZOrderStore.getState().order,
    editingId: useEditingStore.getState().editingCardId,
    selectedLinkId: useLinkSelection.getState().selectedLinkId,
    linkDraftFrom: draft.fromId,
    linkDraftHover: draft.hoverTargetKind === 'card' ? draft.hoverTargetId : null,
    fullCardZoom: settings.fullCardZoom,
    sourcePaneH: settings.sourcePaneH,
    tagFilter: settings.tagFilter,
    palette: pal(),
    forcedColours: isForcedColors(),
    selectColour: selectColor(),
  };
}

function sameCamera(a: Camera, b: Camera): boolean {
  return a === b || (a.x === b.x && a.y === b.y && a.zoom === b.zoom);
}

/** Whether a set changed in any member among `ids`. */
function setChangedAmong(a: ReadonlySet<string>, b: ReadonlySet<string>, ids: ReadonlySet<string>): boolean {
  if (a === b) return false;
  for (const id of a) if (!b.has(id) && ids.has(id)) return true;
  for (const id of b) if (!a.has(id) && ids.has(id)) return true;
  return false;
}

/**
 * Whether `now` differs from `shown` in what a paint of the cards `visibleIds` reads: the cards and their
 * boxes, their links and the boxes at the far ends of those links (links of sections too), their stacking
 * order and outlines, and the settings and modes of the whole surface.
 */
export function paintSourcesDiffer(
  visibleIds: readonly string[],
  visibleSet: ReadonlySet<string>,
  shown: PaintSources,
  now: PaintSources,
): boolean {
  if (
    !sameCamera(shown.camera, now.camera) ||
    shown.sections !== now.sections ||
    shown.editingId !== now.editingId ||
    shown.selectedLinkId !== now.selectedLinkId ||
    shown.linkDraftFrom !== now.linkDraftFrom ||
    shown.linkDraftHover !== now.linkDraftHover ||
    shown.fullCardZoom !== now.fullCardZoom ||
    shown.sourcePaneH !== now.sourcePaneH ||
    shown.tagFilter !== now.tagFilter ||
    shown.palette !== now.palette ||
    shown.forcedColours !== now.forcedColours ||
    shown.selectColour !== now.selectColour
  ) {
    return true;
  }
  if (setChangedAmong(shown.selectedIds, now.selectedIds, visibleSet)) return true;
  const cardsChanged = shown.cards !== now.cards || shown.placements !== now.placements;
  const linksChanged = shown.links !== now.links;
  const orderChanged = shown.zOrder !== now.zOrder;
  if (!cardsChanged && !linksChanged && !orderChanged && shown.inboundCountByCardId === now.inboundCountByCardId) {
    return false;
  }
  const placementMoved = (id: string) => shown.placements.get(id) !== now.placements.get(id);
  for (const id of visibleIds) {
    if (cardsChanged && (shown.cards.get(id) !== now.cards.get(id) || placementMoved(id))) return true;
    if (orderChanged && shown.zOrder.get(id) !== now.zOrder.get(id)) return true;
    if (shown.inboundCountByCardId.get(id) !== now.inboundCountByCardId.get(id)) return true;
  }
  if (!cardsChanged && !linksChanged) return false;
  const linkEndsMoved = (nodeId: string) => {
    const before = shown.linkIdsByNodeId.get(nodeId);
    const after = now.linkIdsByNodeId.get(nodeId);
    if (before !== after) return true;
    if (!after || !cardsChanged) return false;
    for (const linkId of after) {
      const link = now.links.get(linkId);
      if (link && (placementMoved(link.fromId) || placementMoved(link.toId))) return true;
    }
    return false;
  };
  for (const id of visibleIds) if (linkEndsMoved(id)) return true;
  for (const id of now.sections.keys()) if (linkEndsMoved(id)) return true;
  return false;
}
