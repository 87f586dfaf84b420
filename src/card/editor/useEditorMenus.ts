// State of the slash and reference menus of one editor: opened by the editor's triggers, filtered after
// every change, driven by the keys while open.

import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { Point } from 'slate';
import { applyCardRefHit, computeRefFilter, searchCardRef } from './cardRefs';
import type { CardEditorCallbacks, CardSlateEditor } from './createCardEditor';
import { applySlashItem, computeSlashFilter, filterSlashItems } from './slashItems';

export interface MenuState {
  readonly open: boolean;
  readonly x: number;
  readonly y: number;
  readonly filter: string;
  readonly active: number;
  readonly anchor: Point | null;
}

const CLOSED: MenuState = { open: false, x: 0, y: 0, filter: '', active: 0, anchor: null };

function opened(anchor: Point, rect: DOMRect | null): MenuState {
  return { open: true, x: rect?.left ?? 0, y: rect ? rect.bottom + 4 : 0, filter: '', active: 0, anchor };
}

export interface EditorMenus {
  slash: MenuState & { setActive(i: number): void; pick(i: number): void };
  ref: MenuState & { setActive(i: number): void; pick(i: number): void };
  onValueChange(): void;
  onKeyDown(e: KeyboardEvent): boolean;
}

export function useEditorMenus(
  editor: CardSlateEditor,
  setCallbacks: (callbacks: CardEditorCallbacks) => void,
): EditorMenus {
  const [slash, setSlash] = useState<MenuState>(CLOSED);
  const [ref, setRef] = useState<MenuState>(CLOSED);
  const latest = useRef({ slash, ref });
  latest.current = { slash, ref };

  useEffect(() => {
    // A menu opened by a key is filtered by the change that key makes, before this hook draws again.
    setCallbacks({
      onSlashTyped: (anchor, rect) => {
        const next = opened(anchor, rect);
        latest.current = { ...latest.current, slash: next };
        setSlash(next);
      },
      onWikilinkOpen: (anchor, rect) => {
        const next = opened(anchor, rect);
        latest.current = { ...latest.current, ref: next };
        setRef(next);
      },
    });
  }, [setCallbacks]);

  const onValueChange = useCallback(() => {
    const refilter = (state: MenuState, compute: typeof computeSlashFilter): MenuState => {
      if (!state.open || !state.anchor) return state;
      const result = compute(editor, state.anchor);
      if ('close' in result) return CLOSED;
      return result.filter === state.filter && state.active === 0
        ? state
        : { ...state, filter: result.filter, active: 0 };
    };
    // Closed menus are the common case while typing: no state update, so nothing redraws for them.
    if (latest.current.slash.open) setSlash((s) => refilter(s, computeSlashFilter));
    if (latest.current.ref.open) setRef((s) => refilter(s, computeRefFilter));
  }, [editor]);

  const pickSlash = useCallback(
    (i: number) => {
      const s = latest.current.slash;
      const row = filterSlashItems(s.filter)[i];
      setSlash(CLOSED);
      if (row && s.anchor) applySlashItem(editor, s.anchor, row);
    },
    [editor],
  );

  const pickRef = useCallback(
    (i: number) => {
      const r = latest.current.ref;
      const hit = searchCardRef(r.filter)[i];
      setRef(CLOSED);
      if (hit && r.anchor) applyCardRefHit(editor, r.anchor, hit.id);
    },
    [editor],
  );

  const onKeyDown = useCallback(
    (e: KeyboardEvent): boolean => {
      const menus = [
        {
          state: latest.current.slash,
          set: setSlash,
          count: () => filterSlashItems(latest.current.slash.filter).length,
          pick: pickSlash,
        },
        {
          state: latest.current.ref,
          set: setRef,
          count: () => searchCardRef(latest.current.ref.filter).length,
          pick: pickRef,
        },
      ];
      for (const menu of menus) {
        if (!menu.state.open) continue;
        if (e.key === 'Escape') {
          e.preventDefault();
          // Escape closes the menu only.
          e.stopPropagation();
          menu.set(CLOSED);
          return true;
        }
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          e.preventDefault();
          const last = Math.max(0, menu.count() - 1);
          const step = e.key === 'ArrowDown' ? 1 : -1;
          menu.set((s) => ({ ...s, active: Math.max(0, Math.min(last, s.active + step)) }));
          return true;
        }
        if (e.key === 'Enter') {
          e.preventDefault();
          menu.pick(menu.state.active);
          return true;
        }
      }
      return false;
    },
    [pickSlash, pickRef],
  );

  return {
    slash: { ...slash, setActive: (active) => setSlash((s) => ({ ...s, active })), pick: pickSlash },
    ref: { ...ref, setActive: (active) => setRef((s) => ({ ...s, active })), pick: pickRef },
    onValueChange,
    onKeyDown,
  };
}
