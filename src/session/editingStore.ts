import { create } from 'zustand';

export interface ScreenPoint {
  readonly x: number;
  readonly y: number;
}

export interface EditingState {
  /** The one card whose editor is open, or null. */
  readonly editingCardId: string | null;
  /** Client point at which the editor places the caret when it opens. */
  readonly enterPoint: ScreenPoint | null;
  readonly caretAtTitle: boolean;
  setEditing(id: string | null, point?: ScreenPoint | null): void;
  setEditingNewCard(id: string): void;
  consumeEnterPoint(): ScreenPoint | null;
  consumeCaretAtTitle(): boolean;
}

type Fields = Pick<EditingState, 'editingCardId' | 'enterPoint' | 'caretAtTitle'>;

export const useEditingStore = create<EditingState>()((set, get) => {
  const change = (next: Fields) =>
    set((s) =>
      s.editingCardId === next.editingCardId && s.enterPoint === next.enterPoint && s.caretAtTitle === next.caretAtTitle
        ? s
        : next,
    );

  return {
    editingCardId: null,
    enterPoint: null,
    caretAtTitle: false,
    setEditing: (id, point) =>
      change({ editingCardId: id, enterPoint: id !== null && point ? point : null, caretAtTitle: false }),
    setEditingNewCard: (id) => change({ editingCardId: id, enterPoint: null, caretAtTitle: true }),
    consumeEnterPoint: () => {
      const point = get().enterPoint;
      if (point) set({ enterPoint: null });
      return point;
    },
    consumeCaretAtTitle: () => {
      const atTitle = get().caretAtTitle;
      if (atTitle) set({ caretAtTitle: false });
      return atTitle;
    },
  };
});

// The open editor's callbacks live beside the store, not in its snapshot: only one editor is open at a time.
type Flush = () => void;
type Insert = (text: string) => void;

let activeFlush: Flush | null = null;
let activeInsert: { cardId: string; insert: Insert } | null = null;

export function registerActiveEditorFlush(flush: Flush): void {
  activeFlush = flush;
}

export function unregisterActiveEditorFlush(flush: Flush): void {
  if (activeFlush === flush) activeFlush = null;
}

/** Makes the open editor write its text into the card store now. */
export function flushActiveEditor(): void {
  activeFlush?.();
}

export function registerActiveEditorInsert(cardId: string, insert: Insert): void {
  activeInsert = { cardId, insert };
}

export function unregisterActiveEditorInsert(insert: Insert): void {
  if (activeInsert?.insert === insert) activeInsert = null;
}

export function activeEditorCardId(): string | null {
  return activeInsert?.cardId ?? null;
}

export function insertIntoActiveEditor(text: string): void {
  activeInsert?.insert(text);
}
