// Keys on a focused card and among its toolbar tools.

import { useCallback, type KeyboardEvent, type RefObject } from 'react';
import { useCardStore } from '../../store';
import { useEditingStore, useSelectionStore, useCardZOrderStore } from '../../session';

export const CARD_TOOL_SELECTOR = '.vellora-card-toolbar-btn:not([disabled]), .vellora-backlink-badge';

export type CardKeyAction = 'expand' | 'edit' | 'toggleSelect' | 'toolbarFirst' | 'toolbarLast';
export type ToolbarKeyAction = 'next' | 'prev' | 'first' | 'last' | 'exit';

export interface CardKeyFacts {
  readonly key: string;
  readonly ctrl: boolean;
  readonly meta: boolean;
  readonly alt: boolean;
  readonly shift: boolean;
  readonly onCard: boolean;
  readonly collapsed: boolean;
  readonly editing: boolean;
}

export function cardKeyAction(f: CardKeyFacts): CardKeyAction | null {
  if (!f.onCard || f.editing || f.ctrl || f.meta || f.alt) return null;
  switch (f.key) {
    case 'Enter':
      return f.collapsed ? 'expand' : 'edit';
    case ' ':
      return f.shift ? null : 'toggleSelect';
    case 'ArrowRight':
      return 'toolbarFirst';
    case 'ArrowLeft':
      return 'toolbarLast';
    default:
      return null;
  }
}

const TOOLBAR_KEYS: Record<string, ToolbarKeyAction> = {
  ArrowRight: 'next',
  ArrowLeft: 'prev',
  Home: 'first',
  End: 'last',
  Escape: 'exit',
};

export function toolbarKeyAction(key: string): ToolbarKeyAction | null {
  return TOOLBAR_KEYS[key] ?? null;
}

function focusTool(tools: readonly HTMLElement[], index: number): void {
  const n = tools.length;
  if (n > 0) tools[((index % n) + n) % n]?.focus({ preventScroll: true });
}

export function useCardKeyDown(
  cardId: string,
  rootRef: RefObject<HTMLElement | null>,
  collapsed: boolean,
  isEditing: boolean,
) {
  return useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      const root = rootRef.current;
      if (!root) return;
      const target = event.target as HTMLElement;
      // Looked up only for a key on the card or one of its tools: a key typed in the editor must not walk the
      // card's whole text.
      const allTools = () => [...root.querySelectorAll<HTMLElement>(CARD_TOOL_SELECTOR)];
      const handled = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      if (target !== root) {
        if (event.ctrlKey || event.metaKey || !target.matches(CARD_TOOL_SELECTOR)) return;
        const tools = allTools();
        const at = tools.indexOf(target);
        if (at < 0) return;
        const action = toolbarKeyAction(event.key);
        if (!action) return;
        handled();
        if (action === 'exit') root.focus({ preventScroll: true });
        else if (action === 'first') focusTool(tools, 0);
        else if (action === 'last') focusTool(tools, -1);
        else focusTool(tools, at + (action === 'next' ? 1 : -1));
        return;
      }
      const action = cardKeyAction({
        key: event.key,
        ctrl: event.ctrlKey,
        meta: event.metaKey,
        alt: event.altKey,
        shift: event.shiftKey,
        onCard: true,
        collapsed,
        editing: isEditing,
      });
      if (!action) return;
      handled();
      switch (action) {
        case 'expand':
          useCardStore.getState().setCollapsed(cardId, false);
          return;
        case 'edit':
          useCardZOrderStore.getState().bringToFront(cardId);
          useSelectionStore.getState().set([cardId]);
          useEditingStore.getState().setEditing(cardId);
          return;
        case 'toggleSelect':
          useSelectionStore.getState().toggle(cardId);
          return;
        case 'toolbarFirst':
          focusTool(allTools(), 0);
          return;
        case 'toolbarLast':
          focusTool(allTools(), -1);
          return;
      }
    },
    [cardId, rootRef, collapsed, isEditing],
  );
}
