// One paint of the board's drawing surface: links while live cards are not ready, then every visible
// card that is not live, in the full look, the wayfinding look or a blend of both during a tier fade.

import { noteStatus } from '../../card/markdown';
import { drawLinks } from './paintLinks';
import { useCardStore } from '../../store/cardStore';
import { isCollapsed } from '../../store/types';
import { useEditingStore } from '../../store/editingStore';
import { useSelectionStore } from '../../store/selectionStore';
import { extractCardTags } from '../../tag/tags';
import { useBoardSettings } from '../boardSettings';
import { useLinkDraft } from '../linkDraftStore';
import { currentCamera } from '../cameraStore';
import { highTierAt, noteCanvasDrawMs, tierFadeProgress } from '../tiers';
import { COLLAPSED_H, drawFullLook, type ScreenBox } from './fullLook';
import { cardBgFill, pal, selectColor } from '../../card/palette/palette';
import { lookupIn } from './lookup';
import { cardHeaderH } from './typography';
import { drawCardWayfinding } from './wayfinding';
import { inStackingOrder } from '../interaction/geometry';

export interface CanvasLayerInput {
  readonly allIds: readonly string[];
  readonly liveIds: ReadonlySet<string>;
  readonly size: { readonly w: number; readonly h: number };
  readonly tagFilter: string | null;
}

export const FILTERED_ALPHA = 0.18;
export const CONTENT_MIN_ZOOM = 0.2;

export function devicePixelRatioOf(): number {
  const ratio = globalThis.devicePixelRatio;
  return typeof ratio === 'number' && ratio > 0 ? ratio : 1;
}

/** Sizes the backing store only when it differs, since resizing clears it. */
export function sizeBackingStore(canvas: HTMLCanvasElement, w: number, h: number, dpr: number): void {
  const bw = Math.ceil(w * dpr);
  const bh = Math.ceil(h * dpr);
  if (canvas.width !== bw) canvas.width = bw;
  if (canvas.height !== bh) canvas.height = bh;
}

function sourcePaneHOf(metadata: { readonly sourcePaneH?: unknown }): number {
  return typeof metadata.sourcePaneH === 'number' && Number.isFinite(metadata.sourcePaneH)
    ? metadata.sourcePaneH
    : useBoardSettings.getState().sourcePaneH;
}

/** Paints the surface; answers true while a cross-fade runs, so the caller paints again next frame. */
export function drawCanvasLayer(canvas: HTMLCanvasElement, input: CanvasLayerInput): boolean {
  const { w, h } = input.size;
  if (w === 0) return false;
  const ctx = canvas.getContext('2d');
  if (!ctx) return false;
  const started = performance.now();
  const dpr = devicePixelRatioOf();
  sizeBackingStore(canvas, w, h, dpr);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, w, h);
  ctx.globalAlpha = 1;

  const cam = currentCamera();
  const zoom = cam.zoom;
  const high = highTierAt(zoom, started);
  const progress = tierFadeProgress(started);
  const fading = progress < 1;
  const weight = high ? 1 - progress : progress;
  const paintContent = weight > 0 || zoom >= CONTENT_MIN_ZOOM;
  const liveReady = high && !fading;
  const editing = useEditingStore.getState().editingCardId;
  const isLive = (id: string) => (liveReady ? input.liveIds.has(id) : id === editing);

  if (!liveReady) drawLinks(ctx, input.allIds, cam, w, h, fading ? 1 - weight : 0);

  const { cards: cardMap, placements: placementMap } = useCardStore.getState();
  const placementOf = lookupIn(placementMap);
  const cardOf = lookupIn(cardMap);
  const p = pal();
  const drafts: ScreenBox[] = [];
  for (const id of inStackingOrder(input.allIds)) {
    const placement = placementOf(id);
    if (!placement) continue;
    const collapsed = isCollapsed(placement);
    const box: ScreenBox = {
      x: placement.x * zoom + cam.x,
      y: placement.y * zoom + cam.y,
      w: placement.width * zoom,
      h: (collapsed ? COLLAPSED_H : placement.height) * zoom,
    };
    if (!(box.x < w && box.y < h && box.x + box.w > 0 && box.y + box.h > 0)) continue;
    if (isLive(id)) continue;
    const card = cardOf(id);
    try {
      const opacity =
        input.tagFilter !== null && card && !extractCardTags(card).includes(input.tagFilter) ? FILTERED_ALPHA : 1;
      ctx.globalAlpha = opacity;
      const colour = card?.metadata.color;
      const draft = !!card && noteStatus(card.md) === 'draft';
      ctx.fillStyle = draft && !colour ? p.draftPaper : cardBgFill(colour);
      ctx.fillRect(box.x, box.y, box.w, box.h);
      if (box.w > 3 && box.h > 3) {
        if (draft) drafts.push(box);
        else {
          ctx.strokeStyle = p.cardStroke;
          ctx.lineWidth = 1;
          ctx.strokeRect(box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
        }
      }
      if (!paintContent || !card) continue;
      const paneH = sourcePaneHOf(card.metadata);
      if (weight === 0) drawFullLook(ctx, card, collapsed, box, zoom, paneH);
      else if (weight === 1 || collapsed) {
        drawCardWayfinding(ctx, card, box, zoom, cardHeaderH(card), paneH, dpr, collapsed, null);
      } else {
        const bottom = drawCardWayfinding(ctx, card, box, zoom, cardHeaderH(card), paneH, dpr, false, {
          greekAlpha: weight,
          titleToFull: 1 - weight,
        });
        ctx.save();
        ctx.beginPath();
        ctx.rect(box.x, box.y + bottom, box.w, Math.max(0, box.h - bottom));
        ctx.clip();
        ctx.globalAlpha = opacity * (1 - weight);
        drawFullLook(ctx, card, false, box, zoom, paneH);
        ctx.restore();
      }
    } catch (error) {
      // One card's unusual content must not cost the other cards their paint.
      console.warn('[canvas] card not painted', id, error);
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    } finally {
      ctx.globalAlpha = 1;
    }
  }

  if (drafts.length > 0) {
    ctx.save();
    ctx.setLineDash([4, 3]);
    ctx.strokeStyle = p.draftBorder;
    ctx.lineWidth = 1;
    for (const box of drafts) ctx.strokeRect(box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
    ctx.restore();
  }

  const selection = useSelectionStore.getState().selectedIds;
  const draft = useLinkDraft.getState();
  const hovered = draft.fromId !== null && draft.hoverTargetKind === 'card' ? draft.hoverTargetId : null;
  if (selection.size > 0 || hovered !== null) {
    const colour = selectColor();
    const outline = (id: string, lineWidth: number, gap: number) => {
      const placement = placementOf(id);
      if (!placement || isLive(id)) return;
      const x = placement.x * zoom + cam.x;
      const y = placement.y * zoom + cam.y;
      const bw = placement.width * zoom;
      const bh = (isCollapsed(placement) ? COLLAPSED_H : placement.height) * zoom;
      if (!(x < w && y < h && x + bw > 0 && y + bh > 0)) return;
      ctx.strokeStyle = colour;
      ctx.lineWidth = lineWidth;
      const out = gap;
      ctx.strokeRect(x - out, y - out, bw + 2 * out, bh + 2 * out);
    };
    for (const id of selection) outline(id, 2, 1.5);
    if (hovered !== null) outline(hovered, 3, 3);
  }

  noteCanvasDrawMs(performance.now() - started);
  return fading;
}
