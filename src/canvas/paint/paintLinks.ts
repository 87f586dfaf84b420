// Links painted on the board's drawing surface: one stroke for every ordinary link, one for the accented
// ones, arrows filled per colour. Curves are cached per link and recomputed only when an end moves.

import type { Camera } from '../camera';
import type { ScreenBox } from './fullLook';
import type { PaintSources } from './paintSources';
import { fromKindOf, toKindOf, type Link, type Placement, type Section } from '../../store';
import { linkCurve, visibleH, type Curve, type NodeBox } from '../linkGeometry';

export const NORMAL_W = 1.6;
export const ACCENT_W = 2.6;
export const MIN_W = 0.6;
export const MIN_ACCENT_W = 1.2;
export const DIM_ALPHA = 0.12;
export const ARROW_WORLD = 9.6;
export const ARROW_MIN_PX = 3;
export const STRAIGHT_BELOW_ZOOM = 0.12;
export const CULL_MARGIN = 24;

export interface CurveEntry {
  link: Link;
  curve: Curve;
  minX: number;
  maxX: number;
  minY: number;
  maxY: number;
  angle: number;
  fromRecord: Placement | Section;
  toRecord: Placement | Section;
  placements: ReadonlyMap<string, Placement>;
  sections: ReadonlyMap<string, Section>;
  paint: number;
}

/** What the links' paint reads of a paint's snapshot of the stores. */
export type LinkSources = Pick<
  PaintSources,
  'links' | 'linkIdsByNodeId' | 'placements' | 'sections' | 'selectedLinkId' | 'editingId' | 'palette' | 'selectColour'
>;

const cache = new Map<string, CurveEntry>();
let cacheLinks: ReadonlyMap<string, Link> | null = null;
let paintNumber = 0;

function endRecord(
  id: string,
  kind: string,
  placements: ReadonlyMap<string, Placement>,
  sections: ReadonlyMap<string, Section>,
) {
  return kind === 'section' ? sections.get(id) : placements.get(id);
}

function boxOf(record: Placement | Section): NodeBox {
  return 'cardId' in record ? { x: record.x, y: record.y, width: record.width, height: visibleH(record) } : record;
}

/** A look-up for one paint; a link already drawn in this paint, missing, or with a missing end gives null. */
export function linkCurveFrame(
  links: ReadonlyMap<string, Link>,
  placements: ReadonlyMap<string, Placement>,
  sections: ReadonlyMap<string, Section>,
): (id: string) => CurveEntry | null {
  if (links !== cacheLinks) {
    cache.clear();
    cacheLinks = links;
  }
  const paint = ++paintNumber;
  return (id) => {
    const entry = cache.get(id);
    if (entry?.paint === paint) return null;
    if (entry && entry.placements === placements && entry.sections === sections) {
      entry.paint = paint;
      return entry;
    }
    const link = entry?.link ?? links.get(id);
    if (!link) return null;
    const fromRecord = endRecord(link.fromId, fromKindOf(link), placements, sections);
    const toRecord = endRecord(link.toId, toKindOf(link), placements, sections);
    if (!fromRecord || !toRecord) {
      cache.delete(id);
      return null;
    }
    if (entry && entry.fromRecord === fromRecord && entry.toRecord === toRecord) {
      entry.placements = placements;
      entry.sections = sections;
      entry.paint = paint;
      return entry;
    }
    const curve = linkCurve(boxOf(fromRecord), boxOf(toRecord));
    const fresh: CurveEntry = {
      link,
      curve,
      minX: Math.min(curve.x1, curve.c1x, curve.c2x, curve.x2),
      maxX: Math.max(curve.x1, curve.c1x, curve.c2x, curve.x2),
      minY: Math.min(curve.y1, curve.c1y, curve.c2y, curve.y2),
      maxY: Math.max(curve.y1, curve.c1y, curve.c2y, curve.y2),
      angle: Math.atan2(curve.y2 - curve.c2y, curve.x2 - curve.c2x),
      fromRecord,
      toRecord,
      placements,
      sections,
      paint,
    };
    cache.set(id, fresh);
    return fresh;
  };
}

function addArrow(path: Path2D, x: number, y: number, angle: number, length: number) {
  const bx = x - Math.cos(angle) * length;
  const by = y - Math.sin(angle) * length;
  const half = length / 4;
  const nx = -Math.sin(angle) * half;
  const ny = Math.cos(angle) * half;
  path.moveTo(x, y);
  path.lineTo(bx + nx, by + ny);
  path.lineTo(bx - nx, by - ny);
  path.closePath();
}

/** Whether a link of one of the nodes passes through a part of the board (in board pixels). */
export function linksCross(sources: LinkSources, nodeIds: Iterable<string>, cam: Camera, part: ScreenBox): boolean {
  const { links, linkIdsByNodeId } = sources;
  if (links.size === 0) return false;
  const look = linkCurveFrame(links, sources.placements, sources.sections);
  for (const nodeId of nodeIds) {
    for (const id of linkIdsByNodeId.get(nodeId) ?? []) {
      const e = look(id);
      if (e && reaches(e, cam, part)) return true;
    }
  }
  return false;
}

/** Whether a link's curve, with its arrow and stroke, may touch a part of the surface. */
function reaches(e: CurveEntry, cam: Camera, part: ScreenBox): boolean {
  const z = cam.zoom;
  if (e.maxX * z + cam.x < part.x - CULL_MARGIN || e.minX * z + cam.x > part.x + part.w + CULL_MARGIN) return false;
  return !(e.maxY * z + cam.y < part.y - CULL_MARGIN || e.minY * z + cam.y > part.y + part.h + CULL_MARGIN);
}

/**
 * Paints the links of the visible cards and of every section; answers how many were drawn. With `parts`, the
 * paint is clipped to them and only the links that reach one are drawn.
 */
export function drawLinks(
  ctx: CanvasRenderingContext2D,
  sources: LinkSources,
  visibleIds: readonly string[],
  cam: Camera,
  boardW: number,
  boardH: number,
  arrowOpacity = 0,
  parts: readonly ScreenBox[] | null = null,
): number {
  const { links, linkIdsByNodeId, placements, sections, selectedLinkId: selected, editingId: editing } = sources;
  if (links.size === 0) return 0;
  const focus = editing !== null ? linkIdsByNodeId.get(editing) : undefined;
  const focusSet = focus && focus.size > 0 ? focus : null;
  const z = cam.zoom;
  const straight = z < STRAIGHT_BELOW_ZOOM;
  const arrowLen = ARROW_WORLD * z;
  const arrows = arrowLen >= ARROW_MIN_PX ? 1 : arrowOpacity;
  const look = linkCurveFrame(links, placements, sections);
  const ordinary = new Path2D();
  const ordinaryArrows = new Path2D();
  const accented = new Path2D();
  const accentedArrows = new Path2D();
  let drawn = 0;
  let anyAccent = false;
  const sx = (x: number) => x * z + cam.x;
  const sy = (y: number) => y * z + cam.y;
  const board = { x: 0, y: 0, w: boardW, h: boardH };

  const visit = (nodeId: string) => {
    const ids = linkIdsByNodeId.get(nodeId);
    if (!ids) return;
    for (const id of ids) {
      const e = look(id);
      if (!e) continue;
      if (!reaches(e, cam, board) || (parts && !parts.some((part) => reaches(e, cam, part)))) continue;
      drawn++;
      const isAccent = id === selected || (focusSet !== null && focusSet.has(id) && e.link.fromId === editing);
      const path = isAccent ? accented : ordinary;
      anyAccent ||= isAccent;
      const c = e.curve;
      path.moveTo(sx(c.x1), sy(c.y1));
      if (straight) path.lineTo(sx(c.x2), sy(c.y2));
      else path.bezierCurveTo(sx(c.c1x), sy(c.c1y), sx(c.c2x), sy(c.c2y), sx(c.x2), sy(c.y2));
      if (arrows > 0) {
        const angle = straight ? Math.atan2(c.y2 - c.y1, c.x2 - c.x1) : e.angle;
        addArrow(isAccent ? accentedArrows : ordinaryArrows, sx(c.x2), sy(c.y2), angle, arrowLen);
      }
    }
  };
  for (const id of visibleIds) visit(id);
  for (const id of sections.keys()) visit(id);
  if (drawn === 0) return 0;

  const p = sources.palette;
  const alpha = ctx.globalAlpha;
  ctx.lineCap = 'round';
  ctx.globalAlpha = alpha * (focusSet ? DIM_ALPHA : 1);
  ctx.strokeStyle = p.link;
  ctx.lineWidth = Math.max(MIN_W, NORMAL_W * z);
  ctx.stroke(ordinary);
  if (arrows > 0) {
    ctx.globalAlpha = alpha * (focusSet ? DIM_ALPHA : 1) * arrows;
    ctx.fillStyle = p.link;
    ctx.fill(ordinaryArrows);
  }
  if (anyAccent) {
    const colour = sources.selectColour;
    ctx.globalAlpha = alpha;
    ctx.strokeStyle = colour;
    ctx.lineWidth = Math.max(MIN_ACCENT_W, ACCENT_W * z);
    ctx.stroke(accented);
    if (arrows > 0) {
      ctx.globalAlpha = alpha * arrows;
      ctx.fillStyle = colour;
      ctx.fill(accentedArrows);
    }
  }
  ctx.globalAlpha = alpha;
  return drawn;
}
