import { create } from 'zustand';
import { notePlacementDelta } from './placementDelta';
import { sameFields } from './sameFields';
import { DEFAULT_CARD_HEIGHT, DEFAULT_CARD_WIDTH, type Card, type CardMetadata, type Placement } from './types';

export interface CardWithPlacement {
  readonly card: Card;
  readonly placement: Placement;
}

export interface PositionMove {
  readonly id: string;
  readonly x: number;
  readonly y: number;
}

export interface MetadataEntry {
  readonly id: string;
  readonly partial: Partial<CardMetadata>;
}

export interface CardState {
  readonly cards: ReadonlyMap<string, Card>;
  readonly placements: ReadonlyMap<string, Placement>;
  hydrate(cards: readonly Card[], placements: readonly Placement[]): void;
  addCard(card: Card, placement: Placement): void;
  addCardOnly(card: Card): void;
  addManyCards(cards: readonly Card[]): void;
  addPlacement(cardId: string, x: number, y: number, width?: number, height?: number): void;
  updateMd(id: string, md: string): void;
  movePlacement(cardId: string, x: number, y: number): void;
  resizePlacement(cardId: string, width: number, height: number): void;
  setPlacementBox(cardId: string, x: number, y: number, width: number, height: number): void;
  batchMove(ids: readonly string[], dx: number, dy: number): void;
  moveManyTo(moves: readonly PositionMove[]): void;
  setCollapsed(cardId: string, collapsed: boolean): void;
  setMetadata(cardId: string, partial: Partial<CardMetadata>): void;
  setMetadataMany(entries: readonly MetadataEntry[]): void;
  removeCard(id: string): void;
  removeCards(ids: readonly string[]): void;
  addCardsWithPlacements(entries: readonly CardWithPlacement[]): void;
}

type Data = Pick<CardState, 'cards' | 'placements'>;

/** Applies `patch` to the placements that exist; returns null when none changed. */
function patchPlacements(
  placements: ReadonlyMap<string, Placement>,
  ids: Iterable<string>,
  patch: (p: Placement) => Placement | null,
): { next: Map<string, Placement>; changed: string[] } | null {
  let next: Map<string, Placement> | null = null;
  const changed: string[] = [];
  for (const id of ids) {
    const current = (next ?? placements).get(id);
    if (!current) continue;
    const updated = patch(current);
    if (!updated || sameFields(updated, current)) continue;
    next ??= new Map(placements);
    next.set(id, updated);
    changed.push(id);
  }
  return next ? { next, changed } : null;
}

function withPlacements(s: Data, result: ReturnType<typeof patchPlacements>): Data | CardState {
  if (!result) return s;
  notePlacementDelta(result.changed);
  return { ...s, placements: result.next };
}

/** "Not collapsed" is written by leaving the field out, as new placements do. */
function collapsedAs(p: Placement, collapsed: boolean): Placement {
  if (collapsed) return { ...p, collapsed: true };
  const { collapsed: _dropped, ...rest } = p;
  return rest;
}

function mergeMetadata(card: Card, partial: Partial<CardMetadata>, now: number): Card {
  return { ...card, metadata: { ...card.metadata, ...partial }, updatedAt: now };
}

function removeIds(s: Data, ids: readonly string[]): Data {
  const present = ids.filter((id) => s.cards.has(id) || s.placements.has(id));
  if (present.length === 0) return s;
  const cards = new Map(s.cards);
  const placements = new Map(s.placements);
  for (const id of present) {
    cards.delete(id);
    placements.delete(id);
  }
  notePlacementDelta(ids);
  return { cards, placements };
}

export const useCardStore = create<CardState>()((set) => ({
  cards: new Map(),
  placements: new Map(),

  hydrate: (cards, placements) =>
    set(() => {
      const cardMap = new Map(cards.map((c) => [c.id, c]));
      // Rows of cards that failed to load stay on disk; only the store leaves them out.
      const placementMap = new Map(placements.filter((p) => cardMap.has(p.cardId)).map((p) => [p.cardId, p]));
      return { cards: cardMap, placements: placementMap };
    }),

  addCard: (card, placement) =>
    set((s) => {
      notePlacementDelta([card.id]);
      return { cards: new Map(s.cards).set(card.id, card), placements: new Map(s.placements).set(card.id, placement) };
    }),

  addCardOnly: (card) => set((s) => ({ cards: new Map(s.cards).set(card.id, card) })),

  addManyCards: (cards) =>
    set((s) => {
      if (cards.length === 0) return s;
      const next = new Map(s.cards);
      for (const card of cards) next.set(card.id, card);
      return { cards: next };
    }),

  addPlacement: (cardId, x, y, width = DEFAULT_CARD_WIDTH, height = DEFAULT_CARD_HEIGHT) =>
    set((s) => {
      if (!s.cards.has(cardId) || s.placements.has(cardId)) return s;
      notePlacementDelta([cardId]);
      return { placements: new Map(s.placements).set(cardId, { cardId, x, y, width, height }) };
    }),

  updateMd: (id, md) =>
    set((s) => {
      const card = s.cards.get(id);
      if (!card) return s;
      return { cards: new Map(s.cards).set(id, { ...card, md, updatedAt: Date.now() }) };
    }),

  movePlacement: (cardId, x, y) =>
    set((s) => withPlacements(s, patchPlacements(s.placements, [cardId], (p) => ({ ...p, x, y })))),

  resizePlacement: (cardId, width, height) =>
    set((s) => withPlacements(s, patchPlacements(s.placements, [cardId], (p) => ({ ...p, width, height })))),

  setPlacementBox: (cardId, x, y, width, height) =>
    set((s) => withPlacements(s, patchPlacements(s.placements, [cardId], (p) => ({ ...p, x, y, width, height })))),

  batchMove: (ids, dx, dy) =>
    set((s) => withPlacements(s, patchPlacements(s.placements, ids, (p) => ({ ...p, x: p.x + dx, y: p.y + dy })))),

  moveManyTo: (moves) =>
    set((s) => {
      const target = new Map(moves.map((m) => [m.id, m]));
      return withPlacements(
        s,
        patchPlacements(s.placements, target.keys(), (p) => {
          const m = target.get(p.cardId)!;
          return { ...p, x: m.x, y: m.y };
        }),
      );
    }),

  setCollapsed: (cardId, collapsed) =>
    set((s) =>
      withPlacements(
        s,
        patchPlacements(s.placements, [cardId], (p) => ((p.collapsed ?? false) === collapsed ? null : collapsedAs(p, collapsed))),
      ),
    ),

  setMetadata: (cardId, partial) =>
    set((s) => {
      const card = s.cards.get(cardId);
      if (!card) return s;
      return { cards: new Map(s.cards).set(cardId, mergeMetadata(card, partial, Date.now())) };
    }),

  setMetadataMany: (entries) =>
    set((s) => {
      const now = Date.now();
      let next: Map<string, Card> | null = null;
      for (const { id, partial } of entries) {
        const card = (next ?? s.cards).get(id);
        if (!card) continue;
        next ??= new Map(s.cards);
        next.set(id, mergeMetadata(card, partial, now));
      }
      return next ? { cards: next } : s;
    }),

  removeCard: (id) => set((s) => removeIds(s, [id])),

  removeCards: (ids) => set((s) => removeIds(s, ids)),

  addCardsWithPlacements: (entries) =>
    set((s) => {
      if (entries.length === 0) return s;
      const cards = new Map(s.cards);
      const placements = new Map(s.placements);
      for (const { card, placement } of entries) {
        cards.set(card.id, card);
        placements.set(card.id, placement);
      }
      notePlacementDelta(entries.map((e) => e.card.id));
      return { cards, placements };
    }),
}));
