// Every top-level block but the fixed title, the source block and the question set carries a handle on its
// left; a click on it opens the block action menu.

import type { ReactNode } from 'react';
import type { Editor } from 'slate';
import { ReactEditor } from 'slate-react';
import { IconGrip } from '../../lib/icons';
import type { MdElement } from '../markdown';
import { useBlockMenu } from './blockMenuStore';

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
  return (
    <div className="vellora-block-wrap">
      <div
        className="vellora-block-handle"
        contentEditable={false}
        title="拖曳排序 · 點擊選單(刪除 / 轉換)"
        onMouseDown={(e) => e.preventDefault()}
        onClick={(e) => {
          const wrap = e.currentTarget.parentElement;
          const box = e.currentTarget.getBoundingClientRect();
          if (wrap) useBlockMenu.getState().open(wrap, box.right + 4, box.top);
        }}
      >
        <IconGrip />
      </div>
      {children}
    </div>
  );
}
