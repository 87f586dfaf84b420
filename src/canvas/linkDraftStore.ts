import { create } from 'zustand';
import type { NodeKind } from '../store';

export interface LinkDraftEnd {
  readonly id: string;
  readonly kind: NodeKind;
  readonly onDrop: ((targetCardId: string) => void) | null;
}

export interface LinkDraftState {
  /** The source of the link being drawn, or null when none is. */
  readonly fromId: string | null;
  readonly fromKind: NodeKind;
  /** The loose end, world pixels. */
  readonly toX: number;
  readonly toY: number;
  readonly hoverTargetId: string | null;
  readonly hoverTargetKind: NodeKind | null;
  /** Called with the target card instead of creating a link. */
  readonly onDrop: ((targetCardId: string) => void) | null;
  start(fromId: string, fromKind: NodeKind, x: number, y: number): void;
  setOnDrop(callback: (targetCardId: string) => void): void;
  move(x: number, y: number): void;
  setHoverTarget(id: string | null, kind: NodeKind | null): void;
  end(): LinkDraftEnd | null;
}

export const useLinkDraft = create<LinkDraftState>()((set, get) => ({
  fromId: null,
  fromKind: 'card',
  toX: 0,
  toY: 0,
  hoverTargetId: null,
  hoverTargetKind: null,
  onDrop: null,
  start: (fromId, fromKind, x, y) =>
    set({ fromId, fromKind, toX: x, toY: y, hoverTargetId: null, hoverTargetKind: null, onDrop: null }),
  setOnDrop: (callback) => set((s) => (s.fromId === null ? s : { onDrop: callback })),
  move: (x, y) => set((s) => (s.toX === x && s.toY === y ? s : { toX: x, toY: y })),
  setHoverTarget: (id, kind) =>
    set((s) =>
      s.hoverTargetId === id && s.hoverTargetKind === kind ? s : { hoverTargetId: id, hoverTargetKind: kind },
    ),
  end: () => {
    const { fromId, fromKind, onDrop } = get();
    if (fromId === null) return null;
    set({ fromId: null, hoverTargetId: null, hoverTargetKind: null, onDrop: null });
    return { id: fromId, kind: fromKind, onDrop };
  },
}));
