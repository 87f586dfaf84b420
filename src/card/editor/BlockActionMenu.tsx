// The menu of a block's handle: delete the block or turn it into another type.

import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { Transforms, type Editor } from 'slate';
import type { BlockElement } from '../markdown';
import { emptyParagraph } from './blocks';
import { topLevelWraps, useBlockMenu } from './blockMenuStore';
import { SLASH_ITEMS } from './slashItems';
import { SlashIcon } from './SlashIcon';
import { pointAnchor, useWindowPlacement, IconTrash } from '../../lib';

export const TURN_INTO = SLASH_ITEMS.filter((s) => s.type !== 'table' && s.type !== 'toggle');

export function deleteBlock(editor: Editor, index: number): void {
  Transforms.removeNodes(editor, { at: [index] });
  if (editor.children.length === 0) Transforms.insertNodes(editor, emptyParagraph(), { at: [0] });
}

export function turnInto(editor: Editor, index: number, type: BlockElement['type']): void {
  Transforms.unsetNodes(editor, 'checked', { at: [index] });
  const props: Record<string, unknown> = { type };
  if (type === 'todo-item') props.checked = false;
  if (type.endsWith('item') && !('indent' in (editor.children[index] ?? {}))) props.indent = 0;
  Transforms.setNodes(editor, props as never, { at: [index] });
}

export function BlockActionMenu({ editor }: { editor: Editor }) {
  const { element, x, y, close } = useBlockMenu();
  const ref = useRef<HTMLDivElement>(null);
  useWindowPlacement(ref, pointAnchor(x, y));

  useEffect(() => {
    if (!element) return;
    const onPress = (e: MouseEvent) => {
      if (!(e.target as HTMLElement).closest?.('.vellora-block-menu')) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') e.stopPropagation();
      close();
    };
    const timer = setTimeout(() => window.addEventListener('mousedown', onPress, true));
    window.addEventListener('keydown', onKey, true);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [element, close]);

  if (!element) return null;
  const act = (action: (index: number) => void) => (e: React.MouseEvent) => {
    e.preventDefault();
    const index = topLevelWraps().indexOf(element);
    if (index >= 0) action(index);
    close();
  };
  return createPortal(
    <div ref={ref} className="vellora-block-menu">
      <button type="button" className="vellora-block-menu-item danger" onMouseDown={act((i) => deleteBlock(editor, i))}>
        <IconTrash />
        <span>刪除</span>
      </button>
      <div className="vellora-block-menu-divider" />
      <div className="vellora-block-menu-label">轉換為</div>
      {TURN_INTO.map((item) => (
        <button
          key={item.id}
          type="button"
          className="vellora-block-menu-item"
          onMouseDown={act((i) => turnInto(editor, i, item.type))}
        >
          <SlashIcon icon={item.icon} />
          <span>{item.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}
