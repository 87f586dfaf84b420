// While a link is being drawn: the loose end follows the pointer, the allowed target under it is
// highlighted, and the release makes the link.

import { useEffect, type RefObject } from 'react';
import { screenToWorld, currentCamera, findDropTarget, finishLinkDraft, useLinkDraft } from '../../canvas';

export function useLinkDraftGlobal(boardRef: RefObject<HTMLElement | null>): void {
  const drafting = useLinkDraft((s) => s.fromId !== null);

  useEffect(() => {
    const board = boardRef.current;
    if (!drafting || !board) return;
    const source = () => {
      const { fromId, fromKind } = useLinkDraft.getState();
      return fromId === null ? null : { id: fromId, kind: fromKind };
    };
    const onMove = (e: PointerEvent) => {
      const from = source();
      if (!from || !Number.isFinite(e.clientX) || !Number.isFinite(e.clientY)) return;
      const r = board.getBoundingClientRect();
      const w = screenToWorld(e.clientX - r.left, e.clientY - r.top, currentCamera());
      const draft = useLinkDraft.getState();
      draft.move(w.x, w.y);
      const target = findDropTarget(e, from, board);
      draft.setHoverTarget(target?.id ?? null, target?.kind ?? null);
    };
    const onUp = (e: PointerEvent) => {
      const from = source();
      if (from) finishLinkDraft(findDropTarget(e, from, board));
    };
    // A draft cut short by the system or by leaving the window makes no link.
    const onAbort = () => useLinkDraft.getState().end();
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onAbort);
    window.addEventListener('blur', onAbort);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onAbort);
      window.removeEventListener('blur', onAbort);
    };
  }, [drafting, boardRef]);
}
