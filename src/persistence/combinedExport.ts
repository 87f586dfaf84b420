// Selected cards joined into one numbered document in reading order: grouped by the sections they lie
// in, linked cards in the direction of their links, the rest as the eye reads the board.
import {
  useCardStore,
  useLinkStore,
  useSectionStore,
  fromKindOf,
  toKindOf,
  type Card,
  type Link,
  type Placement,
  type Section,
} from '../store';
import { today } from './fileNames';
import { orderByEdges, type Edge, type OrderBox } from './readingOrder';
import { saveSingleFile, type CountResult } from './saveBridge';

export const NOTHING_SELECTED = '沒有選取卡片';
const UNNAMED_SECTION = '未命名群組';

export interface CombinedUnit {
  sectionId: string | null;
  label: string | null;
  cardIds: string[];
}

/** What the ordering reads of the stores, passed in so the rules can be tried without them. */
export interface BoardView {
  placements: ReadonlyMap<string, Placement>;
  links: Iterable<Link>;
  sections: Iterable<Section>;
}

function boardView(): BoardView {
  return {
    placements: useCardStore.getState().placements,
    links: useLinkStore.getState().links.values(),
    sections: useSectionStore.getState().sections.values(),
  };
}

function cardBox(id: string, placements: ReadonlyMap<string, Placement>): OrderBox {
  const p = placements.get(id);
  return p ? { id, x: p.x, y: p.y, width: p.width, height: p.height } : { id, x: 0, y: 0, width: 0, height: 0 };
}

/** The smallest section holding the card's centre (edges included); the first of equal areas. */
export function smallestSectionOf(placement: Placement | undefined, sections: readonly Section[]): Section | null {
  if (!placement) return null;
  const cx = placement.x + placement.width / 2;
  const cy = placement.y + placement.height / 2;
  let best: Section | null = null;
  for (const s of sections) {
    if (cx < s.x || cx > s.x + s.width || cy < s.y || cy > s.y + s.height) continue;
    if (best === null || s.width * s.height < best.width * best.height) best = s;
  }
  return best;
}

function cardEdges(ids: readonly string[], links: readonly Link[]): Edge[] {
  const wanted = new Set(ids);
  return links
    .filter((l) => fromKindOf(l) === 'card' && toKindOf(l) === 'card' && wanted.has(l.fromId) && wanted.has(l.toId))
    .map((l) => ({ from: l.fromId, to: l.toId }));
}

export function orderCardIdsByLinks(ids: readonly string[], view: BoardView = boardView()): string[] {
  const links = [...view.links];
  return orderByEdges(
    ids,
    cardEdges(ids, links),
    ids.map((id) => cardBox(id, view.placements)),
  );
}

export function orderCardIdsAsChapters(ids: readonly string[], view: BoardView = boardView()): CombinedUnit[] {
  const sections = [...view.sections];
  const links = [...view.links];
  const units = new Map<string, { key: string; section: Section | null; cardIds: string[] }>();
  const unitOfCard = new Map<string, string>();
  for (const id of ids) {
    const section = smallestSectionOf(view.placements.get(id), sections);
    const key = section ? `s:${section.id}` : `c:${id}`;
    const unit = units.get(key) ?? { key, section, cardIds: [] };
    unit.cardIds.push(id);
    units.set(key, unit);
    unitOfCard.set(id, key);
  }
  const list = [...units.values()];
  if (list.every((unit) => unit.section === null)) {
    return [{ sectionId: null, label: null, cardIds: orderCardIdsByLinks(ids, { ...view, links }) }];
  }
  const endUnit = (id: string, kind: string) => (kind === 'card' ? unitOfCard.get(id) : units.get(`s:${id}`)?.key);
  const edges: Edge[] = [];
  for (const link of links) {
    const from = endUnit(link.fromId, fromKindOf(link));
    const to = endUnit(link.toId, toKindOf(link));
    if (from !== undefined && to !== undefined && from !== to) edges.push({ from, to });
  }
  const boxes = list.map(({ key, section, cardIds }) =>
    section
      ? { id: key, x: section.x, y: section.y, width: section.width, height: section.height }
      : { ...cardBox(cardIds[0]!, view.placements), id: key },
  );
  return orderByEdges(
    list.map((unit) => unit.key),
    edges,
    boxes,
  ).map((key) => {
    const unit = units.get(key)!;
    if (!unit.section) return { sectionId: null, label: null, cardIds: unit.cardIds };
    return {
      sectionId: unit.section.id,
      label: unit.section.label || UNNAMED_SECTION,
      cardIds: orderCardIdsByLinks(unit.cardIds, { ...view, links }),
    };
  });
}

/** The card's title (its first non-blank line without heading marks) and the rest as its body. */
export function titleAndBody(md: string): { title: string; body: string } {
  const lines = md.split('\n');
  const first = lines.findIndex((line) => line.trim() !== '');
  if (first < 0) return { title: '(空白卡片)', body: '' };
  const title = lines[first]!.replace(/^#{1,6}\s*/, '').trim() || '(無標題)';
  const body = [...lines.slice(0, first), ...lines.slice(first + 1)].join('\n').trim();
  return { title, body };
}

export type CombinedFormat = 'md' | 'txt';

/** The document of the units; `prepare` may rework each card's text first (the copy drops source blocks). */
export function buildCombinedUnits(
  units: readonly CombinedUnit[],
  format: CombinedFormat,
  prepare: (md: string) => string = (md) => md,
  cards: ReadonlyMap<string, Card> = useCardStore.getState().cards,
): string {
  const chapters = units.some((unit) => unit.sectionId !== null);
  const pieces: string[] = [];
  let number = 0;
  for (const unit of units) {
    if (unit.label !== null) pieces.push(format === 'md' ? `# ${unit.label}` : `【${unit.label}】`);
    for (const id of unit.cardIds) {
      const card = cards.get(id);
      if (!card) continue;
      const { title, body } = titleAndBody(prepare(card.md));
      const heading = format === 'md' ? `${chapters ? '##' : '#'} ${++number}. ${title}` : `${++number}. ${title}`;
      pieces.push(body ? `${heading}\n\n${body}` : heading);
    }
  }
  return pieces.join('\n\n');
}

const FORMATS = {
  md: { filter: 'Markdown', mime: 'text/markdown' },
  txt: { filter: '純文字', mime: 'text/plain' },
} as const;

export async function exportCombinedCards(ids: readonly string[], format: CombinedFormat): Promise<CountResult> {
  if (ids.length === 0) return { ok: false, count: 0, reason: NOTHING_SELECTED };
  const text = buildCombinedUnits(orderCardIdsAsChapters(ids), format);
  const { filter, mime } = FORMATS[format];
  const saved = await saveSingleFile(
    text,
    `卡片合併-${today()}.${format}`,
    [{ name: filter, extensions: [format] }],
    mime,
  );
  return saved.ok ? { ok: true, count: ids.length } : { ok: false, count: 0, reason: saved.reason };
}
