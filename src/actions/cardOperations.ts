import { appToast } from '../lib';
import { jumpToCard, useCameraStore } from '../canvas';
import { pushHistory, useHistoryStore, type HistoryAction, type RemovedCard } from '../history';
import {
  newCardMd,
  useCardStore,
  type CardWithPlacement,
  useLinkStore,
  AI_ORIGIN_KEYS,
  DEFAULT_CARD_HEIGHT,
  DEFAULT_CARD_WIDTH,
  type CardMetadata,
  type Link,
  syncWikilinks,
} from '../store';
import { flushActiveEditor, useEditingStore, useNewCardFlash, useCardZOrderStore } from '../session';

/** Below this zoom a new card would be too small to type into, so the view flies to it. */
const NEW_CARD_PREVIEW_ZOOM = 0.8;
const DUPLICATE_OFFSET = 24;

/** Makes the open editor write its text first when its card is about to be copied or removed. */
function flushEditorAmong(ids: readonly string[]): void {
  const editing = useEditingStore.getState().editingCardId;
  if (editing !== null && ids.includes(editing)) flushActiveEditor();
}

/** Creates a placed card centred on the world point, ready for typing in its title; returns its id. */
export function createCardWithMd(worldX: number, worldY: number, md: string): string {
  const now = Date.now();
  const id = crypto.randomUUID();
  const card = { id, md, metadata: {}, createdAt: now, updatedAt: now };
  const placement = {
    cardId: id,
    // Math.round takes halves upward, as the placement rule wants.
    x: Math.round(worldX - DEFAULT_CARD_WIDTH / 2),
    y: Math.round(worldY - DEFAULT_CARD_HEIGHT / 2),
    width: DEFAULT_CARD_WIDTH,
    height: DEFAULT_CARD_HEIGHT,
  };
  useCardStore.getState().addCard(card, placement);
  // Above every card it was made over, also once its editing ends.
  useCardZOrderStore.getState().bringToFront(id);
  useNewCardFlash.getState().flash([id]);
  pushHistory({ kind: 'addCard', card, placement });
  useEditingStore.getState().setEditingNewCard(id);
  if (useCameraStore.getState().zoom < NEW_CARD_PREVIEW_ZOOM) jumpToCard(id, true);
  return id;
}

export function createCardAt(worldX: number, worldY: number): string {
  return createCardWithMd(worldX, worldY, newCardMd());
}

/** Deletes cards with their placements and links as one undoable step, offering "復原" in a toast. */
export function deleteCards(ids: readonly string[]): void {
  if (ids.length === 0) return;
  flushEditorAmong(ids);
  const { cards, placements } = useCardStore.getState();
  const { links, linkIdsByNodeId } = useLinkStore.getState();
  const editing = useEditingStore.getState();
  const doomed: string[] = [];
  const entries: RemovedCard[] = [];
  const affectedLinks = new Map<string, Link>();
  for (const id of ids) {
    const card = cards.get(id);
    if (!card || doomed.includes(id)) continue;
    doomed.push(id);
    if (editing.editingCardId === id) editing.setEditing(null);
    entries.push({ card, placement: placements.get(id) ?? null });
    for (const linkId of linkIdsByNodeId.get(id) ?? []) affectedLinks.set(linkId, links.get(linkId)!);
  }
  if (doomed.length === 0) return;
  useLinkStore.getState().removeLinksForCards(doomed);
  useCardStore.getState().removeCards(doomed);
  const action: HistoryAction = { kind: 'removeCards', entries, affectedLinks: [...affectedLinks.values()] };
  pushHistory(action);
  appToast(`已刪除 ${doomed.length} 張卡片`, 'info', {
    action: { label: '復原', onClick: () => useHistoryStore.getState().undoSpecific(action) },
  });
}

function withoutAiOrigin(metadata: CardMetadata): CardMetadata {
  const copy: Record<string, unknown> = { ...metadata };
  for (const key of AI_ORIGIN_KEYS) delete copy[key];
  return copy;
}

/** Copies placed cards 24 pixels down and right with their own wikilinks; returns the new ids. */
export function duplicateCards(ids: readonly string[]): string[] {
  flushEditorAmong(ids);
  const { cards, placements } = useCardStore.getState();
  const now = Date.now();
  const entries: CardWithPlacement[] = [];
  for (const id of ids) {
    const source = cards.get(id);
    const box = placements.get(id);
    if (!source || !box) continue;
    const newId = crypto.randomUUID();
    entries.push({
      card: { id: newId, md: source.md, metadata: withoutAiOrigin(source.metadata), createdAt: now, updatedAt: now },
      placement: {
        cardId: newId,
        x: box.x + DUPLICATE_OFFSET,
        y: box.y + DUPLICATE_OFFSET,
        width: box.width,
        height: box.height,
        ...(box.collapsed ? { collapsed: true } : {}),
      },
    });
  }
  if (entries.length === 0) return [];
  useCardStore.getState().addCardsWithPlacements(entries);
  for (const { card } of entries) syncWikilinks(card.id, card.md);
  pushHistory({ kind: 'addCards', entries });
  const newIds = entries.map((e) => e.card.id);
  useNewCardFlash.getState().flash(newIds);
  return newIds;
}
