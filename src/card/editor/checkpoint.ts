// The editor writes its text back through the write path at checkpoints: every five seconds, on Ctrl+S, when
// the page asks (closing the window, changing the full-screen card) and when it unmounts. A checkpoint during
// an input-method composition is skipped, not lost: the editor stays dirty and a later one writes.

import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { Descendant, Editor } from 'slate';
import { slateToMd } from '../markdown';
import { registerActiveEditorFlush, unregisterActiveEditorFlush, useSaveStateStore } from '../../session';
import { writeAndSyncWikilinks } from '../../store';
import { isComposing, setComposing } from './ime';

export const CHECKPOINT_INTERVAL_MS = 5_000;

export interface ImeGuard {
  isComposing(): boolean;
  handlers: { onCompositionStart(): void; onCompositionEnd(): void; onDOMBeforeInput(event: InputEvent): void };
}

export function useImeGuard(editor: Editor): ImeGuard {
  const [guard] = useState<ImeGuard>(() => ({
    isComposing: () => isComposing(editor),
    handlers: {
      onCompositionStart: () => setComposing(editor, true),
      onCompositionEnd: () => setComposing(editor, false),
      // The desktop web view commits a composition's text as an input event of its own, before the
      // composition's end: the composition is over for that text, which then pairs and opens menus as typed.
      onDOMBeforeInput: (event) => {
        if (event.inputType === 'insertFromComposition') setComposing(editor, false);
      },
    },
  }));
  return guard;
}

export function useEditorCheckpoint(
  cardId: string,
  valueRef: RefObject<Descendant[]>,
  ime: ImeGuard,
): { markDirty(): void; flushIfDirty(): void } {
  const dirty = useRef(false);

  const write = useCallback(() => {
    writeAndSyncWikilinks(cardId, slateToMd(valueRef.current));
    dirty.current = false;
  }, [cardId, valueRef]);

  const markDirty = useCallback(() => {
    if (dirty.current) return;
    dirty.current = true;
    useSaveStateStore.getState().setDirty();
  }, []);

  const flushIfDirty = useCallback(() => {
    if (!dirty.current || ime.isComposing()) return;
    write();
    useSaveStateStore.getState().setSaved();
  }, [ime, write]);

  useEffect(() => {
    registerActiveEditorFlush(flushIfDirty);
    const timer = setInterval(flushIfDirty, CHECKPOINT_INTERVAL_MS);
    return () => {
      unregisterActiveEditorFlush(flushIfDirty);
      clearInterval(timer);
      if (dirty.current) write();
      useSaveStateStore.getState().reset();
    };
  }, [flushIfDirty, write]);

  return { markDirty, flushIfDirty };
}
