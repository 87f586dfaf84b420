// The menu that floats over a text selection: the grip that drags the selection out, the block type, the
// marks and the highlight colours.

import { useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { Editor, Element, Range, Transforms, type BaseSelection } from 'slate';
import { ReactEditor, useFocused, useSlate } from 'slate-react';
import { IconGrip, useWindowPlacement, IconChevronDown, IconClose } from '../../lib';
import { HIGHLIGHT_BG, type HighlightColor, type MdElement, type TextLeaf } from '../markdown';
import { isMarkActive, toggleMark, type ToggleMark } from './marks';
import { useSelectionDragOut } from './dragOut';

const isMac = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform);
const KEY = isMac ? '⌘' : 'Ctrl';

export const BLOCK_OPTIONS: readonly { type: MdElement['type']; label: string }[] = [
  { type: 'paragraph', label: '文字' },
  { type: 'heading-1', label: '標題 1' },
  { type: 'heading-2', label: '標題 2' },
  { type: 'heading-3', label: '標題 3' },
  { type: 'list-item', label: '項目清單' },
  { type: 'numbered-list-item', label: '編號清單' },
  { type: 'todo-item', label: '待辦清單' },
  { type: 'block-quote', label: '引言' },
];

const TOGGLE_MARKS: readonly { mark: ToggleMark; label: string; title: string }[] = [
  { mark: 'bold', label: 'B', title: `粗體 (${KEY}+B)` },
  { mark: 'italic', label: 'I', title: `斜體 (${KEY}+I)` },
  { mark: 'underline', label: 'U', title: '底線(只在編輯時看得到,存成 markdown 會掉)' },
  { mark: 'strikethrough', label: 'S', title: '刪除線(~~文字~~)' },
  { mark: 'code', label: '</>', title: '行內程式碼(`文字`)' },
];

export const HIGHLIGHT_NAME: Record<HighlightColor, string> = {
  green: '綠',
  yellow: '黃',
  blue: '藍',
  pink: '粉紅',
  orange: '橘',
};
// Dark text stays legible on every highlight colour, in both themes.
const HIGHLIGHT_TEXT = '#1f1f1f';
const HIGHLIGHT_OPTIONS = Object.keys(HIGHLIGHT_NAME) as HighlightColor[];

function innerBlockType(editor: Editor): string {
  const entry = Editor.above(editor, {
    match: (n) => Element.isElement(n) && Editor.isBlock(editor, n),
    mode: 'lowest',
  });
  return entry ? (entry[0] as MdElement).type : 'paragraph';
}

export function BubbleMenu({ cardId }: { cardId: string }) {
  const editor = useSlate() as ReactEditor;
  const focused = useFocused();
  const menu = useRef<HTMLDivElement>(null);
  const saved = useRef<BaseSelection>(null);
  // Where the menu points: the selection's horizontal centre and the menu's top edge.
  const [anchor, setAnchor] = useState<{ centre: number; top: number } | null>(null);
  const [blockList, setBlockList] = useState(false);
  const [colourList, setColourList] = useState(false);
  const [lastColour, setLastColour] = useState<HighlightColor>('green');
  const { onGripPointerDown } = useSelectionDragOut(editor, cardId);
  const blockButton = useRef<HTMLButtonElement>(null);
  const blockMenu = useRef<HTMLDivElement>(null);
  const colourButton = useRef<HTMLButtonElement>(null);
  const colourMenu = useRef<HTMLSpanElement>(null);

  const sel = editor.selection;
  useLayoutEffect(() => {
    let next: { centre: number; top: number } | null = null;
    if (sel && !Range.isCollapsed(sel) && focused) {
      try {
        const rect = ReactEditor.toDOMRange(editor, sel).getBoundingClientRect();
        if (rect.width > 0 || rect.height > 0) {
          const top = rect.top - 48 < 60 ? rect.bottom + 8 : rect.top - 48;
          next = { centre: rect.left + rect.width / 2, top: Math.max(8, top) };
        }
      } catch {
        next = null;
      }
    }
    // Set only what changed: this runs after every keystroke's render, and even an unchanged state update from
    // here costs the whole page another commit.
    if (anchor?.centre !== next?.centre || anchor?.top !== next?.top) setAnchor(next);
    if (!next && blockList) setBlockList(false);
    if (!next && colourList) setColourList(false);
  }, [sel, focused, editor, anchor, blockList, colourList]);

  // Centred on its own width, which is known only once it is drawn and changes with the block label.
  useLayoutEffect(() => {
    const element = menu.current;
    if (!element || !anchor) return;
    const width = element.offsetWidth;
    element.style.left = `${Math.max(8, Math.min(window.innerWidth - 8 - width, anchor.centre - width / 2))}px`;
  });

  // The lists drop below their buttons, or open above them near the window's bottom edge.
  useWindowPlacement(blockMenu, () => blockButton.current?.getBoundingClientRect() ?? null, { gap: 4 });
  useWindowPlacement(colourMenu, () => colourButton.current?.getBoundingClientRect() ?? null, {
    gap: 4,
    align: 'end',
  });

  if (!anchor) return null;

  const keep = (e: MouseEvent) => {
    e.preventDefault();
    saved.current = editor.selection;
  };
  const act = (action: () => void) => () => {
    if (!editor.selection && saved.current) Transforms.select(editor, saved.current);
    ReactEditor.focus(editor);
    action();
  };
  const marks = (Editor.marks(editor) ?? {}) as Partial<TextLeaf>;
  const current = marks.highlight ? (marks.highlightColor ?? 'green') : null;
  const applyColour = (colour: HighlightColor | null) => {
    Editor.removeMark(editor, 'highlight');
    Editor.removeMark(editor, 'highlightColor');
    if (colour) {
      Editor.addMark(editor, 'highlight', true);
      Editor.addMark(editor, 'highlightColor', colour);
    }
    setColourList(false);
  };
  const type = innerBlockType(editor);
  const typeLabel = BLOCK_OPTIONS.find((o) => o.type === type)?.label ?? '文字';

  return createPortal(
    <div
      ref={menu}
      className="vellora-bubble-menu"
      style={{ position: 'fixed', top: anchor.top, zIndex: 6000 }}
      onMouseDown={keep}
    >
      <span
        className="vellora-bubble-grip"
        title="拖到卡片外 = 建立新卡片"
        aria-label="拖曳選取內容成新卡片"
        onPointerDown={onGripPointerDown}
      >
        <IconGrip />
      </span>
      <span className="vellora-bubble-sep" />
      <button ref={blockButton} type="button" className="vellora-bubble-block" onClick={() => setBlockList((o) => !o)}>
        {typeLabel} <IconChevronDown width={10} height={10} />
      </button>
      {blockList && (
        <div ref={blockMenu} className="vellora-bubble-block-menu">
          {BLOCK_OPTIONS.map((o) => (
            <button
              key={o.type}
              type="button"
              className={o.type === type ? 'is-active' : undefined}
              onClick={act(() => {
                Transforms.setNodes(
                  editor,
                  (o.type === 'todo-item'
                    ? { type: o.type, checked: false, indent: 0 }
                    : o.type.endsWith('item')
                      ? { type: o.type, indent: 0 }
                      : { type: o.type }) as never,
                  { match: (n) => Element.isElement(n) && Editor.isBlock(editor, n), mode: 'lowest' },
                );
                setBlockList(false);
              })}
            >
              {o.label}
            </button>
          ))}
        </div>
      )}
      <span className="vellora-bubble-sep" />
      {TOGGLE_MARKS.map((m) => (
        <button
          key={m.mark}
          type="button"
          className={isMarkActive(editor, m.mark) ? 'vellora-bubble-btn is-active' : 'vellora-bubble-btn'}
          title={m.title}
          onClick={act(() => toggleMark(editor, m.mark))}
        >
          {m.label}
        </button>
      ))}
      <span className="vellora-bubble-highlight">
        <button
          type="button"
          className={
            current ? 'vellora-bubble-btn vellora-bubble-h-main is-active' : 'vellora-bubble-btn vellora-bubble-h-main'
          }
          style={current ? { background: HIGHLIGHT_BG[current], color: HIGHLIGHT_TEXT } : undefined}
          title={`螢光底色(目前:${HIGHLIGHT_NAME[current ?? lastColour]})`}
          onClick={act(() => applyColour(current ? null : lastColour))}
        >
          H
        </button>
        <button
          ref={colourButton}
          type="button"
          className="vellora-bubble-btn"
          title="選擇螢光顏色"
          aria-label="選擇螢光顏色"
          onClick={() => setColourList((o) => !o)}
        >
          <IconChevronDown width={10} height={10} />
        </button>
        {colourList && (
          <span ref={colourMenu} className="vellora-bubble-highlight-menu">
            {HIGHLIGHT_OPTIONS.map((c) => (
              <button
                key={c}
                type="button"
                className={c === current ? 'vellora-bubble-swatch is-active' : 'vellora-bubble-swatch'}
                style={{ background: HIGHLIGHT_BG[c], color: HIGHLIGHT_TEXT }}
                title={HIGHLIGHT_NAME[c]}
                aria-label={`螢光底色:${HIGHLIGHT_NAME[c]}`}
                onClick={act(() => {
                  setLastColour(c);
                  applyColour(c);
                })}
              >
                A
              </button>
            ))}
            <button
              type="button"
              className="vellora-bubble-swatch is-clear"
              title="清除螢光"
              aria-label="清除螢光底色"
              onClick={act(() => applyColour(null))}
            >
              <IconClose width={12} height={12} />
            </button>
          </span>
        )}
      </span>
    </div>,
    document.body,
  );
}
