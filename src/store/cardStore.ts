import { create } from 'zustand';
import { rememberLoadedTexts } from './loadedTexts';
import { notePlacementDelta } from './placementDelta';
import { sameFields } from './sameFields';
import { SnapshotMap } from './snapshotMap';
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
  /** In insertion order: loaded cards first, later ones at the end; a changed card keeps its place. */
  readonly cards: SnapshotMap<string, Card>;
  readonly placements: SnapshotMap<string, Placement>;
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
  /** Moves the cards and, with `heights`, sets those cards' heights too, in one update. */
  moveManyTo(moves: readonly PositionMove[], heights?: ReadonlyMap<string, number> | null): void;
  setCollapsed(cardId: string, collapsed: boolean): void;
  setMetadata(cardId: string, partial: Partial<CardMetadata>): void;
  setMetadataMany(entries: readonly MetadataEntry[]): void;
  removeCard(id: string): void;
  removeCards(ids: readonly string[]): void;
  addCardsWithPlacements(entries: readonly CardWithPlacement[]): void;
}

type Data = Pick<CardState, 'cards' | 'placements'>;

/** Applies `patch` to the listed placements that exist; unchanged results keep the snapshot. */
function patchPlacements(s: Data, ids: Iterable<string>, patch: (p: Placement) => Placement | null): Partial<Data> {
  const changed: string[] = [];
  const placements = s.placements.batch((draft) => {
    for (const id of ids) {
      const current = draft.get(id);
      const updated = current && patch(current);
      if (!updated || sameFields(updated, current)) continue;
      draft.set(id, updated);
      changed.push(id);
    }
  });
  if (changed.length === 0) return s;
  notePlacementDelta(changed);
  return { placements };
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

/** The current state itself when no map changed, so nothing is published. */
function unlessSame(s: Data, next: Partial<Data>): Partial<Data> {
  return (next.cards ?? s.cards) === s.cards && (next.placements ?? s.placements) === s.placements ? s : next;
}

function removeIds(s: Data, ids: readonly string[]): Partial<Data> {
  const cards = s.cards.batch((draft) => ids.forEach((id) => draft.delete(id)));
  const placements = s.placements.batch((draft) => ids.forEach((id) => draft.delete(id)));
  if (placements !== s.placements) notePlacementDelta(ids);
  return unlessSame(s, { cards, placements });
}

export const useCardStore = create<CardState>()((set) => ({
  cards: SnapshotMap.ordered(),
  placements: SnapshotMap.ordered(),

  hydrate: (cards, placements) =>
    set(() => {
      rememberLoadedTexts(cards);
      const loaded = new Set(cards.map((c) => c.id));
      // Rows of cards that failed to load stay on disk; only the store leaves them out.
      const kept = placements.filter((p) => loaded.has(p.cardId));
      return {
        cards: SnapshotMap.ordered(cards.map((c) => [c.id, c] as const)),
        placements: SnapshotMap.ordered(kept.map((p) => [p.cardId, p] as const)),
      };
    }),

  addCard: (card, placement) =>
    set((s) => {
      const next = { cards: s.cards.set(card.id, card), placements: s.placements.set(card.id, placement) };
      if (next.placements !== s.placements) notePlacementDelta([card.id]);
      return unlessSame(s, next);
    }),

  addCardOnly: (card) => set((s) => unlessSame(s, { cards: s.cards.set(card.id, card) })),

  addManyCards: (cards) =>
    set((s) => {
      return unlessSame(s, { cards: s.cards.batch((draft) => cards.forEach((c) => draft.set(c.id, c))) });
    }),

  addPlacement: (cardId, x, y, width = DEFAULT_CARD_WIDTH, height = DEFAULT_CARD_HEIGHT) =>
    set((s) => {
      if (!s.cards.has(cardId) || s.placements.has(cardId)) return s;
      notePlacementDelta([cardId]);
      return { placements: s.placements.set(cardId, { cardId, x, y, width, height }) };
    }),

  updateMd: (id, md) =>
    set((s) => {
      const card = s.cards.get(id);
      if (!card) return s;
      return { cards: s.cards.set(id, { ...card, md, updatedAt: Date.now() }) };
    }),

  movePlacement: (cardId, x, y) => set((s) => patchPlacements(s, [cardId], (p) => ({ ...p, x, y }))),

  resizePlacement: (cardId, width, height) =>
    set((s) => patchPlacements(s, [cardId], (p) => ({ ...p, width, height }))),

  setPlacementBox: (cardId, x, y, width, height) =>
    set((s) => patchPlacements(s, [cardId], (p) => ({ ...p, x, y, width, height }))),

  // A card listed twice still moves once.
  batchMove: (ids, dx, dy) => set((s) => patchPlacements(s, new Set(ids), (p) => ({ ...p, x: p.x + dx, y: p.y + dy }))),

  moveManyTo: (moves, heights) =>
    set((s) => {
      const target = new Map(moves.map((m) => [m.id, m]));
      const ids = heights ? new Set([...target.keys(), ...heights.keys()]) : target.keys();
      return patchPlacements(s, ids, (p) => {
        const to = target.get(p.cardId);
        const height = heights?.get(p.cardId) ?? p.height;
        return { ...p, x: to?.x ?? p.x, y: to?.y ?? p.y, height };
      });
    }),

  setCollapsed: (cardId, collapsed) =>
    set((s) =>
      patchPlacements(s, [cardId], (p) => ((p.collapsed ?? false) === collapsed ? null : collapsedAs(p, collapsed))),
    ),

  setMetadata: (cardId, partial) =>
    set((s) => {
      const card = s.cards.get(cardId);
      if (!card) return s;
      return { cards: s.cards.set(cardId, mergeMetadata(card, partial, Date.now())) };
    }),

  setMetadataMany: (entries) =>
    set((s) => {
      const now = Date.now();
      const cards = s.cards.batch((draft) => {
        for (const { id, partial } of entries) {
          const card = draft.get(id);
          if (card) draft.set(id, mergeMetadata(card, partial, now));
        }
      });
      return unlessSame(s, { cards });
    }),

  removeCard: (id) => set((s) => removeIds(s, [id])),

  removeCards: (ids) => set((s) => removeIds(s, ids)),

  addCardsWithPlacements: (entries) =>
    set((s) => {
      const next = {
        cards: s.cards.batch((draft) => entries.forEach((e) => draft.set(e.card.id, e.card))),
        placements: s.placements.batch((draft) => entries.forEach((e) => draft.set(e.card.id, e.placement))),
      };
      if (next.placements !== s.placements) notePlacementDelta(entries.map((e) => e.card.id));
      return unlessSame(s, next);
    }),
}));
