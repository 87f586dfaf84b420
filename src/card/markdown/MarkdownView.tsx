// Read-only drawing of a card text: board cards that are not edited, version previews, chat answers.
import { memo, useMemo, useState, type MouseEvent, type ReactNode } from 'react';
import { CardRefChip } from './CardRefChip';
import { HIGHLIGHT_BG, HIGHLIGHT_MARK_STYLE, leafText } from './inline';
import { isSafeUrl, openExternal } from './links';
import { mdToSlateReadonly } from './parse';
import { QaHead } from './QaHead';
import { QuestionHandle } from './QuestionHandle';
import { computeNumberedIndex, isAnsweredQuestion, questionClass, questionNumber } from './structure';
import { TableView } from './TableView';
import type {
  BlockElement,
  InlineNode,
  LinkElement,
  MdNode,
  QuestionItemElement,
  SourceElement,
  TextLeaf,
  ToggleElement,
} from './types';

const SCROLL_REGION = { 'data-scroll-region': '' };

export interface MarkdownViewProps {
  md: string;
  /** Title, notes and the source or question pane apart, for split card bodies. */
  split?: boolean;
}

export const MarkdownView = memo(function MarkdownView({ md, split = false }: MarkdownViewProps) {
  const tree = useMemo(() => mdToSlateReadonly(md), [md]);
  return split ? <SplitBody tree={tree} /> : <>{renderBlocks(tree)}</>;
});

function SplitBody({ tree }: { tree: readonly BlockElement[] }) {
  const title = tree[0]?.type === 'heading-1' ? tree[0] : null;
  let paneIndex = tree.findIndex((b) => b.type === 'source');
  if (paneIndex < 0) paneIndex = tree.findIndex((b) => b.type === 'question-set');
  const notes = tree.filter((_, i) => i !== paneIndex && !(i === 0 && title));
  const pane = tree[paneIndex];
  return (
    <>
      <div className="vellora-split-title">{title && renderBlock(title, [title], 0)}</div>
      <div className="vellora-split-notes" {...SCROLL_REGION}>
        {renderBlocks(notes)}
      </div>
      {pane && renderBlock(pane, tree, paneIndex)}
    </>
  );
}

/**
 * Numbered items are numbered over the list they are drawn in. Only the question set's own items
 * are numbered questions: one inside a details block is no question the card can have answered.
 */
function renderBlocks(blocks: readonly MdNode[], inQuestionSet = false): ReactNode[] {
  return blocks.map((block, i) => renderBlock(block, blocks, i, inQuestionSet));
}

function indentStyle(indent: number) {
  return indent > 0 ? { marginLeft: `${indent * 1.4}em` } : undefined;
}

function renderBlock(block: MdNode, list: readonly MdNode[], index: number, inQuestionSet = false): ReactNode {
  if (!('type' in block)) return <p key={index}>{renderInline([block])}</p>;
  switch (block.type) {
    case 'heading-1':
      return <h1 key={index}>{renderInline(block.children)}</h1>;
    case 'heading-2':
      return <h2 key={index}>{renderInline(block.children)}</h2>;
    case 'heading-3':
      return <h3 key={index}>{renderInline(block.children)}</h3>;
    case 'block-quote':
      return <blockquote key={index}>{renderInline(block.children)}</blockquote>;
    case 'code-block':
      return (
        <pre key={index}>
          <code>{leafText(block.children) || <br />}</code>
        </pre>
      );
    case 'divider':
      return (
        <div key={index} className="vellora-divider-block">
          <div className="vellora-divider-line" />
        </div>
      );
    case 'list-item':
      return (
        <div key={index} className="vellora-edit-li" style={indentStyle(block.indent)}>
          {renderInline(block.children)}
        </div>
      );
    case 'todo-item':
      return (
        <div
          key={index}
          className={
            block.checked ? 'vellora-edit-li vellora-edit-todo is-checked' : 'vellora-edit-li vellora-edit-todo'
          }
          style={indentStyle(block.indent)}
        >
          <span className="vellora-todo-checkbox">
            <input type="checkbox" checked={block.checked} readOnly onClick={preventDefault} />
          </span>
          {renderInline(block.children)}
        </div>
      );
    case 'numbered-list-item':
      return (
        <div key={index} className="vellora-edit-li vellora-edit-numbered" style={indentStyle(block.indent)}>
          <span className="vellora-numbered-marker">{computeNumberedIndex(list, index)}.</span>
          {renderInline(block.children)}
        </div>
      );
    case 'question-item':
      return <QuestionItem key={index} block={block} n={inQuestionSet ? questionNumber(list, index) : 0} />;
    case 'question-set':
      return <QuestionSet key={index} blocks={block.children} />;
    case 'toggle':
      return <ToggleView key={`${index}:${block.collapsed}`} block={block} />;
    case 'source':
      return <SourceView key={index} block={block} />;
    case 'table':
      return <TableView key={index} raw={block.raw} />;
    case 'toggle-summary':
      return null;
    case 'card-ref':
    case 'link':
      return <p key={index}>{renderInline([{ text: '' }, block, { text: '' }])}</p>;
    default:
      return <p key={index}>{renderInline(block.children ?? [])}</p>;
  }
}

function preventDefault(event: MouseEvent) {
  event.preventDefault();
}

function QuestionItem({ block, n }: { block: QuestionItemElement; n: number }) {
  const answered = isAnsweredQuestion(block);
  return (
    <div className={questionClass(answered, block.indent > 0)} style={indentStyle(block.indent)}>
      <span className="vellora-question-mark" aria-hidden="true" />
      {renderInline(block.children)}
      {n > 0 && <QuestionHandle n={n} />}
    </div>
  );
}

function QuestionSet({ blocks }: { blocks: readonly BlockElement[] }) {
  let total = 0;
  let done = 0;
  for (const block of blocks) {
    if (block.type !== 'question-item' || block.indent) continue;
    total++;
    if (isAnsweredQuestion(block)) done++;
  }
  return (
    <div className="vellora-qa">
      <QaHead total={total} done={done} />
      <div className="vellora-qa-list" {...SCROLL_REGION}>
        {renderBlocks(blocks, true)}
      </div>
    </div>
  );
}

function ToggleView({ block }: { block: ToggleElement }) {
  // The open body scrolls by itself; a folded one is no scroll region.
  const [open, setOpen] = useState(!block.collapsed);
  const [first, ...rest] = block.children;
  const summary = first?.type === 'toggle-summary' ? first.children : [];
  const body = first?.type === 'toggle-summary' ? rest : block.children;
  return (
    <details
      className="vellora-toggle-view"
      open={open}
      onToggle={(event) => setOpen(event.currentTarget.open)}
      {...(open ? SCROLL_REGION : {})}
    >
      <summary>{renderInline(summary)}</summary>
      {renderBlocks(body)}
    </details>
  );
}

function SourceView({ block }: { block: SourceElement }) {
  return (
    <details className="vellora-source vellora-source-view" open={!block.collapsed}>
      <summary className="vellora-source-head">
        <span className="vellora-source-title">原文</span>
      </summary>
      <div className="vellora-source-body" {...SCROLL_REGION}>
        {renderBlocks(block.children)}
      </div>
    </details>
  );
}

/** A lone empty leaf draws a line break so that empty lines keep their height. */
function renderInline(children: readonly MdNode[]): ReactNode {
  const only = children[0];
  if (children.length === 1 && only && !('type' in only) && only.text === '') return <br />;
  return children.map((child, i) => renderInlineNode(child as InlineNode, i));
}

function renderInlineNode(node: InlineNode, key: number): ReactNode {
  if (!('type' in node)) return <Leaf key={key} leaf={node} />;
  if (node.type === 'card-ref') {
    return (
      <span key={key} className="vellora-card-ref-wrap">
        <CardRefChip targetId={node.targetId} />
      </span>
    );
  }
  return <InlineLink key={key} link={node} />;
}

function Leaf({ leaf }: { leaf: TextLeaf }) {
  let content: ReactNode = leaf.text;
  if (leaf.code) content = <code>{content}</code>;
  if (leaf.italic) content = <em>{content}</em>;
  if (leaf.strikethrough) content = <s>{content}</s>;
  if (leaf.underline) content = <u>{content}</u>;
  if (leaf.highlight) {
    const background = HIGHLIGHT_BG[leaf.highlightColor ?? 'green'] ?? HIGHLIGHT_BG.green;
    content = <mark style={{ ...HIGHLIGHT_MARK_STYLE, background }}>{content}</mark>;
  }
  if (leaf.bold) content = <strong>{content}</strong>;
  return <span>{content}</span>;
}

/** Only links with a safe scheme can be opened, and never inside the program's window. */
function InlineLink({ link }: { link: LinkElement }) {
  const text = leafText(link.children);
  if (!isSafeUrl(link.url)) {
    return (
      <span className="vellora-inline-link" title={link.url}>
        {text}
      </span>
    );
  }
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    void openExternal(link.url);
  };
  return (
    <a className="vellora-inline-link" href={link.url} title={link.url} onClick={onClick}>
      {text}
    </a>
  );
}
