// One small store per menu and dialog: what it is open for and where. The board fills them; each
// component, mounted once by the page root, draws itself from its store.

import { create } from 'zustand';
import type { Link } from '../store';
import { useCardMenuStore, type CardMenuState } from '../session';

interface CardTargetState {
  readonly cardId: string | null;
  open(cardId: string): void;
  close(): void;
}

function cardTargetStore() {
  return create<CardTargetState>()((set) => ({
    cardId: null,
    open: (cardId) => set({ cardId }),
    close: () => set((s) => (s.cardId === null ? s : { cardId: null })),
  }));
}

/** The info panel keeps the opening point, though it is drawn centred. */
export const useCardInfoStore = create<CardMenuState>()((set) => ({
  cardId: null,
  x: 0,
  y: 0,
  open: (cardId, x, y) => set({ cardId, x, y }),
  close: () => set((s) => (s.cardId === null ? s : { cardId: null })),
}));

export interface CanvasContextMenuState {
  readonly open: boolean;
  readonly screenX: number;
  readonly screenY: number;
  readonly worldX: number;
  readonly worldY: number;
  show(screenX: number, screenY: number, worldX: number, worldY: number): void;
  close(): void;
}

export const useCanvasContextMenu = create<CanvasContextMenuState>()((set) => ({
  open: false,
  screenX: 0,
  screenY: 0,
  worldX: 0,
  worldY: 0,
  show: (screenX, screenY, worldX, worldY) => set({ open: true, screenX, screenY, worldX, worldY }),
  close: () => set((s) => (s.open ? { open: false, screenX: 0, screenY: 0, worldX: 0, worldY: 0 } : s)),
}));

export interface LinkContextMenuState {
  readonly linkId: string | null;
  readonly screenX: number;
  readonly screenY: number;
  show(linkId: string, screenX: number, screenY: number): void;
  close(): void;
}

export const useLinkContextMenu = create<LinkContextMenuState>()((set) => ({
  linkId: null,
  screenX: 0,
  screenY: 0,
  show: (linkId, screenX, screenY) => set({ linkId, screenX, screenY }),
  close: () => set((s) => (s.linkId === null ? s : { linkId: null })),
}));

export interface SectionContextMenuState {
  readonly open: boolean;
  readonly sectionId: string | null;
  readonly screenX: number;
  readonly screenY: number;
  readonly worldX: number;
  readonly worldY: number;
  show(sectionId: string, screenX: number, screenY: number, worldX: number, worldY: number): void;
  close(): void;
}

export const useSectionContextMenu = create<SectionContextMenuState>()((set) => ({
  open: false,
  sectionId: null,
  screenX: 0,
  screenY: 0,
  worldX: 0,
  worldY: 0,
  show: (sectionId, screenX, screenY, worldX, worldY) =>
    set({ open: true, sectionId, screenX, screenY, worldX, worldY }),
  close: () =>
    set((s) => (s.open ? { open: false, sectionId: null, screenX: 0, screenY: 0, worldX: 0, worldY: 0 } : s)),
}));

export interface SectionEditorState {
  readonly sectionId: string | null;
  open(sectionId: string): void;
  close(): void;
}

export const useSectionEditor = create<SectionEditorState>()((set) => ({
  sectionId: null,
  open: (sectionId) => set({ sectionId }),
  close: () => set((s) => (s.sectionId === null ? s : { sectionId: null })),
}));

export const useCardVersionsStore = cardTargetStore();
export const useCardTagPickerStore = cardTargetStore();

/** The same link with its ends swapped; id, type and creation time stay. */
export function reverseLink(link: Link): Link {
  const { fromKind, toKind, ...rest } = link;
  return {
    ...rest,
    fromId: link.toId,
    toId: link.fromId,
    ...(toKind !== undefined && { fromKind: toKind }),
    ...(fromKind !== undefined && { toKind: fromKind }),
  };
}

/** True while a menu or a dialog of the panels is open: Escape belongs to it, not to the left panel. */
export function panelLayerOpen(): boolean {
  return (
    useCardMenuStore.getState().cardId !== null ||
    useCanvasContextMenu.getState().open ||
    useLinkContextMenu.getState().linkId !== null ||
    useSectionContextMenu.getState().open ||
    useSectionEditor.getState().sectionId !== null ||
    useCardInfoStore.getState().cardId !== null ||
    useCardVersionsStore.getState().cardId !== null ||
    useCardTagPickerStore.getState().cardId !== null
  );
}
