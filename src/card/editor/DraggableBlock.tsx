// Every top-level block but the fixed title, the source block and the question set carries a handle on its
// left: dragging it moves the block (with the items indented under it), a click opens the block action menu.

import { useEffect, useRef, useState, type PointerEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { Editor } from 'slate';
import { ReactEditor } from 'slate-react';
import { IconGrip } from '../../lib';
import type { MdElement } from '../markdown';
import { computeGroupCount, dropTargetAtPoint, moveGroup, useBlockDnd } from './blockDrag';
import { topLevelWraps, useBlockMenu } from './blockMenuStore';
import { isImeComposing } from './ime';

const DRAG_SLOP = 4;

function BlockHandle({ editor, shown }: { editor: Editor; shown: boolean }) {
  const press = useRef<{ id: number; x: number; y: number; started: boolean } | null>(null);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || isImeComposing()) return;
    e.preventDefault();
    e.stopPropagation();
    press.current = { id: e.pointerId, x: e.clientX, y: e.clientY, started: false };
    // Moves must reach the handle before the drag starts too, wherever the pointer goes.
    e.currentTarget.setPointerCapture(e.pointerId);
  };

  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const p = press.current;
    if (!p || p.id !== e.pointerId) return;
    const dnd = useBlockDnd.getState();
    if (!p.started) {
      if (Math.abs(e.clientX - p.x) < DRAG_SLOP && Math.abs(e.clientY - p.y) < DRAG_SLOP) return;
      const wrap = e.currentTarget.parentElement;
      const wraps = topLevelWraps();
      const index = wrap ? wraps.indexOf(wrap) : -1;
      if (!wrap || index < 0) return;
      p.started = true;
      window.getSelection()?.removeAllRanges();
      const group = wraps.slice(index, index + computeGroupCount(editor, index));
      const html = group
        .map((el) => {
          const copy = el.cloneNode(true) as HTMLElement;
          copy.querySelector('.vellora-block-handle')?.remove();
          return copy.outerHTML;
        })
        .join('');
      dnd.start(group, html, Math.round(wrap.getBoundingClientRect().width));
    }
    dnd.setCursor(e.clientX, e.clientY);
    const target = dropTargetAtPoint(e.clientY);
    dnd.setDropTarget(target && !dnd.groupEls.includes(target.el) ? target : null);
  };

  const onPointerUp = (e: PointerEvent<HTMLDivElement>) => {
    const p = press.current;
    if (!p || p.id !== e.pointerId) return;
    press.current = null;
    if (e.currentTarget.hasPointerCapture(e.pointerId)) e.currentTarget.releasePointerCapture(e.pointerId);
    if (!p.started) {
      const wrap = e.currentTarget.parentElement;
      const box = e.currentTarget.getBoundingClientRect();
      if (wrap) useBlockMenu.getState().open(wrap, box.right + 4, box.top);
      return;
    }
    const { groupEls, dropTarget, end } = useBlockDnd.getState();
    end();
    if (dropTarget && groupEls.length > 0) moveGroup(editor, groupEls, dropTarget);
  };

  const onPointerCancel = () => {
    if (press.current?.started) useBlockDnd.getState().end();
    press.current = null;
  };

  return (
    <div
      className="vellora-block-handle"
      contentEditable={false}
      title="拖曳排序 · 點擊選單(刪除 / 轉換)"
      onMouseDown={(e) => e.preventDefault()}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
    >
      {shown && <IconGrip />}
    </div>
  );
}

function wrapClass(
  el: HTMLElement | null,
  groupEls: readonly HTMLElement[],
  target: { el: HTMLElement; position: string } | null,
) {
  const classes = ['vellora-block-wrap'];
  if (el && groupEls.includes(el)) classes.push('is-dragging');
  else if (el && target?.el === el) classes.push(target.position === 'before' ? 'drop-before' : 'drop-after');
  return classes.join(' ');
}

// The handle is seen only while the pointer is over its block, so its icon is drawn only then: the icon's
// elements were half of a long card's page nodes, which every keystroke's layout and commit walk over.
function HandledBlock({ editor, children }: { editor: Editor; children: ReactNode }) {
  const self = useRef<HTMLDivElement>(null);
  const groupEls = useBlockDnd((s) => s.groupEls);
  const target = useBlockDnd((s) => s.dropTarget);
  const [hovered, setHovered] = useState(false);
  return (
    <div
      ref={self}
      className={wrapClass(self.current, groupEls, target)}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
    >
      <BlockHandle editor={editor} shown={hovered} />
      {children}
    </div>
  );
}

/** The cursor dot and the ghost of the dragged blocks, while a block drag runs. */
export function DragGhostPortal() {
  const { groupEls, ghostHtml, ghostWidth, cursorX, cursorY } = useBlockDnd();
  const dragging = groupEls.length > 0;
  useBodyClass('vellora-block-dragging', dragging);
  if (!dragging) return null;
  return createPortal(
    <>
      <div className="vellora-drag-cursor-dot" style={{ left: cursorX, top: cursorY }} />
      <div
        className="vellora-drag-ghost vellora-card-body"
        style={{ left: cursorX + 16, top: cursorY + 10, width: ghostWidth }}
        dangerouslySetInnerHTML={{ __html: ghostHtml }}
      />
    </>,
    document.body,
  );
}

function useBodyClass(name: string, on: boolean): void {
  useEffect(() => {
    if (!on) return;
    document.body.classList.add(name);
    return () => document.body.classList.remove(name);
  }, [name, on]);
}

export function DraggableBlock({
  editor,
  element,
  children,
}: {
  editor: Editor;
  element: MdElement;
  children: ReactNode;
}) {
  if (editor.isInline(element)) return children;
  let path: number[];
  try {
    path = ReactEditor.findPath(editor as ReactEditor, element);
  } catch {
    return children;
  }
  if (path.length !== 1) return children;
  const fixedTitle = path[0] === 0 && element.type === 'heading-1';
  if (fixedTitle || element.type === 'source' || element.type === 'question-set')
    return (
      <div className="vellora-block-wrap" data-fixed-title={fixedTitle ? true : undefined}>
        {children}
      </div>
    );
  return <HandledBlock editor={editor}>{children}</HandledBlock>;
}
