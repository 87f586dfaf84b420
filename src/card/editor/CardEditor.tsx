// The structured editor of one card: parses the card's text once at mount, keeps the edited tree within the
// card text's structure and writes it back at checkpoints.

import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { Editor, Transforms, type Descendant } from 'slate';
import { Editable, ReactEditor, Slate, type RenderElementProps, type RenderLeafProps } from 'slate-react';
import { mdToSlate, type BlockElement } from '../markdown';
import {
  scrollCaretWithinCard,
  scrollCaretWithinPane,
  useCardScrollMemory,
  useEditorAutoFit,
  useSplitPanes,
} from '../panes';
import { useEditingStore, registerActiveEditorInsert, unregisterActiveEditorInsert } from '../../session';
import type { Card } from '../../store';
import { BlockActionMenu } from './BlockActionMenu';
import { BubbleMenu } from './BubbleMenu';
import { useEditorCheckpoint, useImeGuard } from './checkpoint';
import { createCardEditorSetup, type CardSlateEditor } from './createCardEditor';
import { DragGhostPortal } from './DraggableBlock';
import { EditorFindBar } from './EditorFindBar';
import { CardRefMenu, SlashMenu } from './EditorMenus';
import { ElementRenderer, RenderLeaf } from './Elements';
import { useEditorFind } from './find';
import { toggleMark } from './marks';
import { handleListTab, handleToggleBackspace, handleToggleSummaryEnter } from './structuralKeys';
import { useEditorMenus } from './useEditorMenus';
import './editor.css';

interface LayoutFlags {
  hasSource: boolean;
  sourceCollapsed: boolean;
  isQa: boolean;
  isTitled: boolean;
  split: boolean;
}

function sameFlags(a: LayoutFlags, b: LayoutFlags): boolean {
  return (
    a.hasSource === b.hasSource &&
    a.sourceCollapsed === b.sourceCollapsed &&
    a.isQa === b.isQa &&
    a.isTitled === b.isTitled &&
    a.split === b.split
  );
}

function layoutFlags(blocks: readonly Descendant[]): LayoutFlags {
  const top = blocks as readonly BlockElement[];
  const source = top.find((b) => b.type === 'source');
  const hasSource = !!source;
  const hasQaSet = top.some((b) => b.type === 'question-set');
  const isQa = hasQaSet && !hasSource;
  const isTitled = !hasSource && !hasQaSet && top[0]?.type === 'heading-1';
  return {
    hasSource,
    sourceCollapsed: source?.type === 'source' && source.collapsed,
    isQa,
    isTitled,
    split: hasSource || isQa || isTitled,
  };
}

function safely(action: () => void): void {
  try {
    action();
  } catch {
    // Focus and caret placement are best effort.
  }
}

/** The collapsed text range under a client point; the desktop host's web view knows only the older call. */
function caretAt(x: number, y: number): Range | null {
  const position = document.caretPositionFromPoint?.(x, y);
  if (!position) return document.caretRangeFromPoint?.(x, y) ?? null;
  const range = document.createRange();
  range.setStart(position.offsetNode, position.offset);
  return range;
}

/** Focuses the editor a frame after mount and puts the caret where the edit began. */
export function useEditorAutoFocus(editor: CardSlateEditor): void {
  useEffect(() => {
    const frame = requestAnimationFrame(() =>
      safely(() => {
        // Focusing selects the start of a card that has no selection yet, so ask before it.
        const hadSelection = editor.selection !== null;
        ReactEditor.focus(editor);
        const editing = useEditingStore.getState();
        const point = editing.consumeEnterPoint();
        if (point) {
          const caret = caretAt(point.x, point.y);
          if (caret) {
            const range = ReactEditor.toSlateRange(editor, caret, { exactMatch: false, suppressThrow: true });
            if (range) {
              Transforms.select(editor, range);
              return;
            }
          }
        }
        if (editing.consumeCaretAtTitle()) {
          Transforms.select(editor, Editor.end(editor, [0]));
          return;
        }
        if (!hadSelection) {
          const s = (editor.children as BlockElement[]).findIndex(
            (b) => b.type === 'source' || b.type === 'question-set',
          );
          Transforms.select(editor, s > 0 ? Editor.end(editor, [s - 1]) : Editor.end(editor, []));
        }
      }),
    );
    return () => cancelAnimationFrame(frame);
  }, [editor]);
}

/** Lets voice input insert its text into this editor while it is open. */
export function useVoiceInsert(cardId: string, editor: CardSlateEditor): void {
  useEffect(() => {
    const insert = (text: string) =>
      safely(() => {
        ReactEditor.focus(editor);
        if (editor.selection) {
          Transforms.insertText(editor, text);
          return;
        }
        const blocks = editor.children as BlockElement[];
        const source = blocks.findIndex((b) => b.type === 'source');
        const at = source >= 0 ? source : blocks.length;
        const block: BlockElement =
          source >= 0
            ? { type: 'list-item', indent: 0, children: [{ text }] }
            : { type: 'paragraph', children: [{ text }] };
        Transforms.insertNodes(editor, block, { at: [at] });
        Transforms.select(editor, Editor.end(editor, [at]));
      });
    registerActiveEditorInsert(cardId, insert);
    return () => unregisterActiveEditorInsert(insert);
  }, [cardId, editor]);
}

// Static in a split card, so that the title and pane cells are placed against the wrapper, not scrolled with
// the notes.
const SPLIT_EDITABLE_STYLE = { position: 'static' } as const;

const renderElement = (props: RenderElementProps) => <ElementRenderer {...props} />;
const renderLeaf = (props: RenderLeafProps) => <RenderLeaf {...props} />;

export function CardEditor({ card }: { card: Card }) {
  const [{ editor, setCallbacks }] = useState(createCardEditorSetup);
  const [initialValue] = useState<Descendant[]>(() => mdToSlate(card.md));
  // The text lives in the editor and this ref, not in React state: a keystroke redraws only what the editor
  // framework redraws for it, and this component only when the card's layout changes.
  const valueRef = useRef<Descendant[]>(initialValue);
  const [flags, setFlags] = useState(() => layoutFlags(initialValue));

  const ime = useImeGuard(editor);
  const { markDirty, flushIfDirty } = useEditorCheckpoint(card.id, valueRef, ime);
  const menus = useEditorMenus(editor, setCallbacks);
  const { onValueChange } = menus;
  const find = useEditorFind(editor);
  const findValueChange = find.onValueChange;
  useEditorAutoFocus(editor);
  useVoiceInsert(card.id, editor);

  const wrapperRef = useRef<HTMLDivElement>(null);
  useEditorAutoFit(card.id, wrapperRef);
  useSplitPanes(card.id, wrapperRef, flags.split);
  useCardScrollMemory(card.id, wrapperRef, flags.split);

  const onChange = useCallback(
    (next: Descendant[]) => {
      // The latest value must be what a checkpoint reads, also before the next render.
      valueRef.current = next;
      const nextFlags = layoutFlags(next);
      setFlags((flags) => (sameFlags(flags, nextFlags) ? flags : nextFlags));
      markDirty();
      onValueChange();
      findValueChange(next);
    },
    [markDirty, onValueChange, findValueChange],
  );

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (menus.onKeyDown(e)) return;
    const mod = (e.ctrlKey || e.metaKey) && !e.altKey;
    const key = e.key.toLowerCase();
    if (mod && key === 's') {
      e.preventDefault();
      flushIfDirty();
      return;
    }
    if (mod && key === 'f') {
      e.preventDefault();
      find.openFind();
      return;
    }
    if (mod && (key === 'b' || key === 'i')) {
      e.preventDefault();
      toggleMark(editor, key === 'b' ? 'bold' : 'italic');
      return;
    }
    if (e.key === 'Backspace' && handleToggleBackspace(editor)) e.preventDefault();
    else if (e.key === 'Enter' && !e.shiftKey && handleToggleSummaryEnter(editor)) e.preventDefault();
    else if (e.key === 'Tab' && handleListTab(editor, e.shiftKey)) e.preventDefault();
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    e.stopPropagation();
    if (e.target === e.currentTarget)
      safely(() => {
        e.preventDefault();
        ReactEditor.focus(editor);
        Transforms.select(editor, Editor.end(editor, []));
      });
  };

  const classes = ['vellora-card-body', 'vellora-card-editor'];
  if (flags.split) classes.push('is-split');
  if (flags.isTitled) classes.push('is-split-plain');
  if (flags.sourceCollapsed) classes.push('is-source-collapsed');
  if (flags.isQa) classes.push('is-qa');
  const scrolls = !flags.split && card.metadata.manualHeight === true;

  return (
    <div
      ref={wrapperRef}
      data-card-editor
      className={classes.join(' ')}
      style={{
        position: 'relative',
        width: '100%',
        height: '100%',
        touchAction: 'pan-y',
        overflow: scrolls ? 'auto' : 'hidden',
      }}
      onPointerDown={onPointerDown}
      onKeyDown={onKeyDown}
    >
      <Slate editor={editor} initialValue={initialValue} onChange={onChange}>
        <Editable
          className="vellora-editable"
          style={flags.split ? SPLIT_EDITABLE_STYLE : undefined}
          scrollSelectionIntoView={flags.split ? scrollCaretWithinPane : scrollCaretWithinCard}
          placeholder="開始寫…"
          renderElement={renderElement}
          renderLeaf={renderLeaf}
          decorate={find.decorate}
          onCompositionStart={ime.handlers.onCompositionStart}
          onCompositionEnd={ime.handlers.onCompositionEnd}
          onDOMBeforeInput={ime.handlers.onDOMBeforeInput}
          data-scroll-region={flags.split ? true : undefined}
        />
        <BubbleMenu cardId={card.id} />
      </Slate>
      <DragGhostPortal />
      <BlockActionMenu editor={editor} />
      {find.open && (
        <EditorFindBar
          query={find.query}
          onQueryChange={find.setQuery}
          matchCount={find.matches.length}
          activeIndex={find.activeIndex}
          onNext={find.next}
          onPrev={find.prev}
          onClose={find.closeFind}
        />
      )}
      {menus.slash.open && (
        <SlashMenu
          pos={menus.slash}
          filter={menus.slash.filter}
          active={menus.slash.active}
          onHover={menus.slash.setActive}
          onPick={menus.slash.pick}
        />
      )}
      {menus.ref.open && (
        <CardRefMenu
          pos={menus.ref}
          filter={menus.ref.filter}
          active={menus.ref.active}
          onHover={menus.ref.setActive}
          onPick={menus.ref.pick}
        />
      )}
    </div>
  );
}

export default CardEditor;
