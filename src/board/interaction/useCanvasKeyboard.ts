// The board's own keys: sections, duplicates, select all, Escape, Enter, arrows (pan, nudge, go to
// the next card) and Delete.

import { useEffect } from 'react';
import { createSectionFromSelectionOrCenter, deleteCards, duplicateCards } from '../../actions';
import {
  cancelCameraAnimation,
  jumpToCard,
  useCameraStore,
  jumpToNeighborCard,
  type Direction,
  nudgeSelection,
  useLinkDraft,
  visibleCardIds,
  visibleRect,
} from '../../canvas';
import { pushHistory } from '../../history';
import { useCardStore, useLinkStore } from '../../store';
import { useCardZOrderStore, useEditingStore, useLinkSelection, useSelectionStore } from '../../session';

export const PAN_STEP = 40;
/** One dot-grid step. */
export const NUDGE_SHIFT_PX = 22;

const ARROWS: Record<string, Direction> = {
  ArrowLeft: 'left',
  ArrowRight: 'right',
  ArrowUp: 'up',
  ArrowDown: 'down',
};

function isTextField(t: EventTarget | null): boolean {
  return t instanceof HTMLElement && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA');
}
function isEditable(t: EventTarget | null): boolean {
  return isTextField(t) || (t instanceof HTMLElement && t.isContentEditable);
}
function isControl(t: EventTarget | null): boolean {
  return t instanceof HTMLElement && ['BUTTON', 'A', 'SELECT'].includes(t.tagName);
}

function unit(direction: Direction): { x: number; y: number } {
  if (direction === 'left') return { x: -1, y: 0 };
  if (direction === 'right') return { x: 1, y: 0 };
  if (direction === 'up') return { x: 0, y: -1 };
  return { x: 0, y: 1 };
}

function openSelected(id: string): void {
  const store = useCardStore.getState();
  const p = store.placements.get(id);
  if (!p) return;
  if (p.collapsed) {
    store.setCollapsed(id, false);
    return;
  }
  useCardZOrderStore.getState().bringToFront(id);
  if (useCameraStore.getState().zoom < 0.8) jumpToCard(id, false);
  else useEditingStore.getState().setEditing(id);
}

/** True when the board took the key. */
export function handleCanvasKey(e: KeyboardEvent): boolean {
  if (e.isComposing) return false;
  const target = e.target;
  const editable = isEditable(target);
  const mod = (e.ctrlKey || e.metaKey) && !e.altKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const selection = useSelectionStore.getState();
  const editing = useEditingStore.getState().editingCardId;
  const claim = (act: () => void) => {
    e.preventDefault();
    act();
    return true;
  };

  if (mod && !e.shiftKey && key === 'g' && !editable) return claim(createSectionFromSelectionOrCenter);
  if (mod && !e.shiftKey && key === 'd' && !editable && selection.selectedIds.size > 0) {
    return claim(() => selection.set(duplicateCards([...selection.selectedIds])));
  }
  if (mod && !e.shiftKey && key === 'a' && !editable) return claim(() => selection.set(visibleCardIds()));
  if (key === 'Escape' && !isTextField(target)) {
    useLinkDraft.getState().end();
    if (editing !== null) {
      useEditingStore.getState().setEditing(null);
      selection.set([editing]);
    } else {
      useLinkSelection.getState().select(null);
      selection.clear();
    }
    return true;
  }
  if (key === 'Enter' && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey) {
    if (editable || isControl(target) || editing !== null || selection.selectedIds.size !== 1) return false;
    const [id] = selection.selectedIds;
    if (id === undefined || !useCardStore.getState().placements.has(id)) return false;
    return claim(() => openSelected(id));
  }
  const direction = ARROWS[e.key];
  if (direction && mod && !e.shiftKey) {
    if (editable || editing !== null) return false;
    if (!jumpToNeighborCard(direction)) return false;
    e.preventDefault();
    return true;
  }
  if (direction && !e.ctrlKey && !e.metaKey && !e.altKey) {
    if (editable || isControl(target) || editing !== null) return false;
    const u = unit(direction);
    if (selection.selectedIds.size > 0) {
      const step = e.shiftKey ? NUDGE_SHIFT_PX : 1;
      return claim(() => nudgeSelection(u.x * step, u.y * step));
    }
    return claim(() => {
      const area = visibleRect();
      const step = e.shiftKey ? Math.round((u.x !== 0 ? area.width : area.height) / 3) : PAN_STEP;
      cancelCameraAnimation();
      useCameraStore.getState().panBy(-u.x * step, -u.y * step);
    });
  }
  if ((key === 'Delete' || key === 'Backspace') && !editable && editing === null) {
    if (selection.selectedIds.size > 0) {
      return claim(() => {
        deleteCards([...selection.selectedIds]);
        selection.clear();
      });
    }
    const linkId = useLinkSelection.getState().selectedLinkId;
    if (linkId === null) return false;
    return claim(() => {
      const link = useLinkStore.getState().links.get(linkId);
      useLinkStore.getState().removeLink(linkId);
      useLinkSelection.getState().select(null);
      if (link) pushHistory({ kind: 'removeLink', link });
    });
  }
  return false;
}

export function useCanvasKeyboard(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => void handleCanvasKey(e);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
