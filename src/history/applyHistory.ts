import {
  useCardStore,
  useLinkStore,
  useSectionStore,
  syncWikilinks,
  syncWikilinksNaming,
  type Box,
  type Card,
  type Link,
  type Placement,
} from '../store';
import { useEditingStore } from '../session';
import type { HistoryAction } from './historyTypes';

export type Direction = 'undo' | 'redo';

const cards = () => useCardStore.getState();
const links = () => useLinkStore.getState();
const sections = () => useSectionStore.getState();

function stopEditingAny(ids: Iterable<string>): void {
  const editing = useEditingStore.getState().editingCardId;
  if (editing !== null && new Set(ids).has(editing)) useEditingStore.getState().setEditing(null);
}

/** Takes back a card the action created; its editor closes first. */
function takeBackCard(id: string): void {
  stopEditingAny([id]);
  links().removeLinksForCard(id);
  cards().removeCard(id);
}

/**
 * Brings back a card the action created, with the text it had then, its manual links, its wikilinks
 * and those of the cards that name it.
 */
function bringBackCard(card: Card, placement: Placement, manualLinks: readonly Link[]): void {
  cards().addCard(card, placement);
  links().addLinks(manualLinks);
  syncWikilinks(card.id, card.md);
  syncWikilinksNaming([card.id]);
}

function setBox(id: string, box: Box): void {
  cards().setPlacementBox(id, box.x, box.y, box.width, box.height);
}

/** Applies the action backward (undo) or forward (redo) through the store actions; records nothing. */
export function applyHistoryAction(action: HistoryAction, direction: Direction): void {
  const undo = direction === 'undo';
  switch (action.kind) {
    case 'movePlacements':
      cards().moveManyTo(
        action.cards.map((m) => (undo ? { id: m.id, x: m.fromX, y: m.fromY } : { id: m.id, x: m.toX, y: m.toY })),
      );
      return;

    case 'resizeCard': {
      setBox(action.id, undo ? action.before : action.after);
      const manualHeight = undo ? action.beforeManualHeight : action.afterManualHeight;
      if (manualHeight !== undefined) cards().setMetadata(action.id, { manualHeight });
      const panes = undo ? action.beforePanes : action.afterPanes;
      if (panes) cards().setMetadata(action.id, panes);
      return;
    }

    case 'addCard':
      if (undo) takeBackCard(action.card.id);
      else bringBackCard(action.card, action.placement, []);
      return;

    case 'removeCards': {
      const ids = action.entries.map((e) => e.card.id);
      if (undo) {
        for (const { card, placement } of action.entries) if (!placement) cards().addCardOnly(card);
        cards().addCardsWithPlacements(
          action.entries.flatMap(({ card, placement }) => (placement ? [{ card, placement }] : [])),
        );
        links().addLinks(action.affectedLinks);
        // Other texts may have come to name the cards, or stopped naming them, while they were gone.
        syncWikilinksNaming(ids);
        for (const { type, fromId } of action.affectedLinks) {
          const from = cards().cards.get(fromId);
          if (type === 'wikilink' && from && !ids.includes(fromId)) syncWikilinks(fromId, from.md);
        }
      } else {
        links().removeLinksForCards(ids);
        cards().removeCards(ids);
      }
      return;
    }

    case 'setMetadataBatch':
      cards().setMetadataMany(action.entries.map((e) => ({ id: e.id, partial: undo ? e.before : e.after })));
      return;

    case 'shiftSection': {
      const sign = undo ? -1 : 1;
      sections().shiftSection(action.id, sign * action.dx, sign * action.dy);
      if (action.cardIds.length > 0) cards().batchMove(action.cardIds, sign * action.dx, sign * action.dy);
      return;
    }

    case 'resizeSection': {
      const f = undo ? action.before : action.after;
      sections().resizeSection(action.id, f.x, f.y, f.width, f.height);
      return;
    }

    case 'addSection':
      // Links to the section stay; they are not drawn while it is gone and show again on redo.
      if (undo) sections().removeSection(action.section.id);
      else sections().addSection(action.section);
      return;

    case 'removeSection':
      if (undo) {
        sections().addSection(action.section);
        links().addLinks(action.affectedLinks);
      } else {
        links().removeLinksForSection(action.section.id);
        sections().removeSection(action.section.id);
      }
      return;

    case 'addLink':
    case 'removeLink':
      if (undo === (action.kind === 'addLink')) links().removeLink(action.link.id);
      else links().addLink(action.link);
      return;

    case 'reverseLink': {
      const [from, to] = undo ? [action.after, action.before] : [action.before, action.after];
      links().removeLink(from.id);
      links().addLink(to);
      return;
    }

    case 'setCollapsed':
      cards().setCollapsed(action.id, undo ? action.from : action.to);
      return;

    case 'spawnAiCard':
      if (undo) takeBackCard(action.card.id);
      else bringBackCard(action.card, action.placement, action.links);
      return;

    case 'addCards': {
      const ids = action.entries.map((e) => e.card.id);
      if (undo) {
        stopEditingAny(ids);
        links().removeLinksForCards(ids);
        cards().removeCards(ids);
      } else {
        cards().addCardsWithPlacements(action.entries);
        for (const { card } of action.entries) syncWikilinks(card.id, card.md);
        syncWikilinksNaming(ids);
      }
      return;
    }

    case 'setMd': {
      const md = undo ? action.beforeMd : action.afterMd;
      cards().updateMd(action.id, md);
      syncWikilinks(action.id, md);
      return;
    }

    case 'dragOutCut': {
      const md = undo ? action.beforeMd : action.afterMd;
      cards().updateMd(action.sourceId, md);
      if (undo) takeBackCard(action.card.id);
      else bringBackCard(action.card, action.placement, [action.link]);
      // After the new card is gone or back, so a reference to it links exactly when it exists.
      syncWikilinks(action.sourceId, md);
      return;
    }
  }
}
