// How the editor draws the blocks and text runs of a card.

import {
  memo,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
} from 'react';
import { Node, Element as SlateElement, Transforms } from 'slate';
import { ReactEditor, useSlateStatic, type RenderElementProps, type RenderLeafProps } from 'slate-react';
import {
  CardRefChip,
  computeNumberedIndex,
  HIGHLIGHT_BG,
  HIGHLIGHT_MARK_STYLE,
  isAnsweredQuestion,
  questionClass,
  isSafeUrl,
  openExternal,
  QaHead,
  TableView,
  useCardReferenceActions,
  type MdElement,
  type MdNode,
  type TextLeaf,
} from '../markdown';
import { IconConnection } from '../markdown/IconConnection';
import { resizeCardForSourceToggle, usePaneDrag, type PaneDrag } from '../panes';
import { DraggableBlock } from './DraggableBlock';
import { isComposing } from './ime';
import { answerQuestionItem } from './questionAnswer';
import { IconChevronDown, IconChevronRight } from '../../lib';

const numberCache = new WeakMap<readonly MdNode[], Map<number, number>>();

/** The display number of a numbered item, computed once per children list and index. */
export function getNumberedIndex(
  blocks: readonly MdNode[],
  index: number,
  compute: (blocks: readonly MdNode[], index: number) => number = computeNumberedIndex,
): number {
  let byIndex = numberCache.get(blocks);
  if (!byIndex) numberCache.set(blocks, (byIndex = new Map()));
  let n = byIndex.get(index);
  if (n === undefined) byIndex.set(index, (n = compute(blocks, index)));
  return n;
}

function setAt(editor: ReactEditor, element: MdElement, props: Record<string, unknown>): void {
  try {
    Transforms.setNodes(editor, props as never, { at: ReactEditor.findPath(editor, element) });
  } catch {
    // The element left the tree meanwhile; nothing to change.
  }
}

function indentStyle(element: MdElement): CSSProperties | undefined {
  const indent = 'indent' in element ? element.indent : 0;
  return indent > 0 ? { marginLeft: `${indent * 1.4}em` } : undefined;
}

function isEmptyBlock(element: MdElement): boolean {
  return element.children.length === 1 && 'text' in element.children[0]! && element.children[0].text === '';
}

function emptyBody(element: MdElement, from: number): boolean {
  const body = element.children.slice(from);
  return body.length === 1 && SlateElement.isElement(body[0]) && body[0].type === 'paragraph' && isEmptyBlock(body[0]);
}

const keepCaret = (e: MouseEvent) => e.preventDefault();

function TableVoid({ attributes, children, element }: RenderElementProps) {
  const editor = useSlateStatic() as ReactEditor;
  const raw = element.type === 'table' ? element.raw : '';
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft !== null && draft !== raw) setAt(editor, element, { raw: draft } as never);
    setDraft(null);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !e.altKey) {
      e.preventDefault();
      commit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setDraft(null);
    }
  };
  return (
    <div {...attributes} className="vellora-table-block">
      {draft === null ? (
        <div
          className="vellora-table-shell"
          contentEditable={false}
          title="雙擊編輯表格"
          onDoubleClick={() => setDraft(raw)}
        >
          <TableView raw={raw} />
        </div>
      ) : (
        <textarea
          className="vellora-table-edit"
          contentEditable={false}
          autoFocus
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onBlur={commit}
          onKeyDown={onKeyDown}
        />
      )}
      {children}
    </div>
  );
}

/** Dragged onto another card, answers this question item with a reference to that card. */
function QuestionLinkHandle({ element }: { element: MdElement }) {
  const editor = useSlateStatic() as ReactEditor;
  const { startQuestionLinkDraft } = useCardReferenceActions();
  const onPointerDown = (e: PointerEvent<HTMLSpanElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    startQuestionLinkDraft(e.currentTarget, (targetId) => {
      try {
        answerQuestionItem(editor, ReactEditor.findPath(editor, element), targetId);
      } catch {
        // The item left the tree meanwhile; nothing to answer.
      }
    });
  };
  return (
    <span
      className="vellora-question-link"
      contentEditable={false}
      title="拖到一張卡上,把它當作這題的答案"
      onPointerDown={onPointerDown}
    >
      <IconConnection size={14} />
    </span>
  );
}

function QuestionSetBlock({ attributes, children, element }: RenderElementProps) {
  const top = element.children.filter(
    (c): c is Extract<MdElement, { type: 'question-item' }> =>
      SlateElement.isElement(c) && c.type === 'question-item' && c.indent === 0,
  );
  const done = top.filter((q) => isAnsweredQuestion(q)).length;
  const drag = usePaneDrag(true);
  return (
    <div {...attributes} className="vellora-qa">
      <div
        className={drag.resizing ? 'is-resizing' : undefined}
        contentEditable={false}
        onMouseDown={keepCaret}
        {...dragHandlers(drag)}
      >
        <QaHead total={top.length} done={done} grip title="上下拖調整開場與問題模組的比例" />
      </div>
      <div className="vellora-qa-list" data-scroll-region>
        {children}
      </div>
    </div>
  );
}

function dragHandlers({ onPointerDown, onPointerMove, onPointerUp, onPointerCancel }: PaneDrag) {
  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel };
}

export function SourcePaneHead({ collapsed, onToggle }: { collapsed: boolean; onToggle(): void }) {
  // A press that dragged the pane border ends in a click, which must not fold the pane.
  const dragged = useRef(false);
  const drag = usePaneDrag(!collapsed, (moved) => {
    dragged.current = moved;
  });
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if (dragged.current) {
      dragged.current = false;
      return;
    }
    resizeCardForSourceToggle(event.currentTarget, !collapsed);
    onToggle();
  };
  return (
    <div
      className={drag.resizing ? 'vellora-source-head is-resizing' : 'vellora-source-head'}
      contentEditable={false}
      title={collapsed ? '展開原文' : '點一下收合;上下拖調整筆記區的高度'}
      onMouseDown={keepCaret}
      onClick={onClick}
      {...dragHandlers(drag)}
      onPointerDown={(event) => {
        dragged.current = false;
        drag.onPointerDown(event);
      }}
    >
      <span className="vellora-source-chevron">{collapsed ? <IconChevronRight /> : <IconChevronDown />}</span>
      <span className="vellora-source-title">原文</span>
      {!collapsed && <span className="vellora-source-grip" />}
    </div>
  );
}

function renderBlock(props: RenderElementProps, editor: ReactEditor) {
  const { attributes, children, element } = props;
  const composing = isComposing(editor);
  const empty = !composing && isEmptyBlock(element) ? 'true' : undefined;
  switch (element.type) {
    case 'heading-1':
      return (
        <h1 {...attributes} data-empty={empty}>
          {children}
        </h1>
      );
    case 'heading-2':
      return <h2 {...attributes}>{children}</h2>;
    case 'heading-3':
      return <h3 {...attributes}>{children}</h3>;
    case 'list-item':
      return (
        <div {...attributes} className="vellora-edit-li" style={indentStyle(element)}>
          {children}
        </div>
      );
    case 'todo-item':
      return (
        <div
          {...attributes}
          className={
            element.checked ? 'vellora-edit-li vellora-edit-todo is-checked' : 'vellora-edit-li vellora-edit-todo'
          }
          style={indentStyle(element)}
        >
          <span className="vellora-todo-checkbox" contentEditable={false} onMouseDown={keepCaret}>
            <input
              type="checkbox"
              checked={element.checked}
              onChange={() => setAt(editor, element, { checked: !element.checked })}
            />
          </span>
          {children}
        </div>
      );
    case 'numbered-list-item': {
      let n = 1;
      try {
        const path = ReactEditor.findPath(editor, element);
        n = getNumberedIndex(Node.parent(editor, path).children as MdNode[], path.at(-1) ?? 0);
      } catch {
        // Not located: the first number.
      }
      return (
        <div {...attributes} className="vellora-edit-li vellora-edit-numbered" style={indentStyle(element)}>
          <span className="vellora-numbered-marker" contentEditable={false}>
            {n}.
          </span>
          {children}
        </div>
      );
    }
    case 'question-item': {
      const answered = element.children.some((c) => SlateElement.isElement(c) && c.type === 'card-ref');
      return (
        <div
          {...attributes}
          className={questionClass(answered, element.indent > 0)}
          data-empty={empty}
          style={indentStyle(element)}
        >
          <span className="vellora-question-mark" contentEditable={false} />
          {children}
          <QuestionLinkHandle element={element} />
        </div>
      );
    }
    case 'question-set':
      return <QuestionSetBlock {...props} />;
    case 'table':
      return <TableVoid {...props} />;
    case 'card-ref':
      return (
        <span {...attributes} className="vellora-card-ref-wrap">
          <span contentEditable={false}>
            <CardRefChip targetId={element.targetId} />
          </span>
          {children}
        </span>
      );
    case 'link': {
      const safe = isSafeUrl(element.url);
      const onClick = (e: MouseEvent) => {
        if (!(e.ctrlKey || e.metaKey) || !safe) return;
        e.preventDefault();
        e.stopPropagation();
        void openExternal(element.url);
      };
      return (
        <a
          {...attributes}
          className="vellora-inline-link"
          href={safe ? element.url : undefined}
          title={safe ? `Ctrl/Cmd+Click 開啟:${element.url}` : `已封鎖不安全連結:${element.url}`}
          onClick={onClick}
        >
          {children}
        </a>
      );
    }
    case 'source': {
      const collapsed = element.collapsed;
      return (
        <div
          {...attributes}
          className={collapsed ? 'vellora-source is-collapsed' : 'vellora-source'}
          data-empty-body={!collapsed && emptyBody(element, 0) ? 'true' : undefined}
        >
          <SourcePaneHead collapsed={collapsed} onToggle={() => setAt(editor, element, { collapsed: !collapsed })} />
          <div className="vellora-source-body" data-scroll-region={collapsed ? undefined : true}>
            {children}
          </div>
        </div>
      );
    }
    case 'toggle': {
      const collapsed = element.collapsed;
      const flip = (e: MouseEvent) => {
        e.preventDefault();
        e.stopPropagation();
        setAt(editor, element, { collapsed: !collapsed });
      };
      return (
        <div
          {...attributes}
          className={collapsed ? 'vellora-toggle is-collapsed' : 'vellora-toggle'}
          data-empty-body={!collapsed && emptyBody(element, 1) ? 'true' : undefined}
        >
          <span
            className="vellora-toggle-chevron"
            contentEditable={false}
            title={collapsed ? '展開' : '折疊'}
            aria-label={collapsed ? '展開' : '折疊'}
            onMouseDown={keepCaret}
            onClick={flip}
          >
            {collapsed ? <IconChevronRight /> : <IconChevronDown />}
          </span>
          <div className="vellora-toggle-body" data-scroll-region={collapsed ? undefined : true}>
            {children}
          </div>
        </div>
      );
    }
    case 'toggle-summary':
      return (
        <div {...attributes} className="vellora-toggle-summary" data-empty={empty}>
          {children}
        </div>
      );
    case 'divider':
      return (
        <div {...attributes} className="vellora-divider-block">
          <div className="vellora-divider-line" contentEditable={false} />
          {children}
        </div>
      );
    case 'block-quote':
      return <blockquote {...attributes}>{children}</blockquote>;
    case 'code-block':
      return (
        <pre {...attributes}>
          <code>{children}</code>
        </pre>
      );
    default:
      return (
        <p {...attributes} data-empty={empty}>
          {children}
        </p>
      );
  }
}

export const ElementRenderer = memo(function ElementRenderer(props: RenderElementProps) {
  const editor = useSlateStatic() as ReactEditor;
  return (
    <DraggableBlock editor={editor} element={props.element}>
      {renderBlock(props, editor)}
    </DraggableBlock>
  );
});

type DecoratedLeaf = TextLeaf & { searchHit?: boolean; searchActive?: boolean };

export const RenderLeaf = memo(function RenderLeaf({ attributes, children, leaf }: RenderLeafProps) {
  const l = leaf as DecoratedLeaf;
  let out = children;
  if (l.code) out = <code>{out}</code>;
  if (l.italic) out = <em>{out}</em>;
  if (l.strikethrough) out = <s>{out}</s>;
  if (l.underline) out = <u>{out}</u>;
  if (l.highlight)
    out = <mark style={{ ...HIGHLIGHT_MARK_STYLE, background: HIGHLIGHT_BG[l.highlightColor ?? 'green'] }}>{out}</mark>;
  if (l.bold) out = <strong>{out}</strong>;
  if (l.searchHit)
    out = (
      <span
        className={l.searchActive ? 'vellora-search-hit is-active' : 'vellora-search-hit'}
        data-search-active={l.searchActive ? 'true' : undefined}
      >
        {out}
      </span>
    );
  return <span {...attributes}>{out}</span>;
});
