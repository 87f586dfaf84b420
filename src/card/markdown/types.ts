// The block tree a card text parses into. It is the document of the card editor too, so the slate
// types are bound to it here.
import type {} from 'slate';

export type HighlightColor = 'green' | 'yellow' | 'blue' | 'pink' | 'orange';

export interface TextLeaf {
  text: string;
  bold?: boolean;
  italic?: boolean;
  strikethrough?: boolean;
  code?: boolean;
  highlight?: boolean;
  /** Absent means green. */
  highlightColor?: HighlightColor;
  /** Set only by the editor; never written to text. */
  underline?: boolean;
}

export interface CardRefElement {
  type: 'card-ref';
  targetId: string;
  children: TextLeaf[];
}

export interface LinkElement {
  type: 'link';
  url: string;
  children: TextLeaf[];
}

export type InlineElement = CardRefElement | LinkElement;
export type InlineNode = TextLeaf | InlineElement;

export type HeadingType = 'heading-1' | 'heading-2' | 'heading-3';

export interface ParagraphElement {
  type: 'paragraph';
  children: InlineNode[];
}

export interface HeadingElement {
  type: HeadingType;
  children: InlineNode[];
}

export interface BlockQuoteElement {
  type: 'block-quote';
  children: InlineNode[];
}

export interface DividerElement {
  type: 'divider';
  children: TextLeaf[];
}

export interface ListItemElement {
  type: 'list-item';
  indent: number;
  children: InlineNode[];
}

/** The displayed number is not stored; `computeNumberedIndex` derives it. */
export interface NumberedListItemElement {
  type: 'numbered-list-item';
  indent: number;
  children: InlineNode[];
}

export interface TodoItemElement {
  type: 'todo-item';
  checked: boolean;
  indent: number;
  children: InlineNode[];
}

export interface QuestionItemElement {
  type: 'question-item';
  indent: number;
  children: InlineNode[];
}

export interface QuestionSetElement {
  type: 'question-set';
  children: BlockElement[];
}

export interface CodeBlockElement {
  type: 'code-block';
  /** Present only when not empty. */
  lang?: string;
  children: TextLeaf[];
}

export interface TableElement {
  type: 'table';
  /** The table's lines exactly as written. */
  raw: string;
  children: TextLeaf[];
}

export interface ToggleSummaryElement {
  type: 'toggle-summary';
  children: InlineNode[];
}

export interface ToggleElement {
  type: 'toggle';
  collapsed: boolean;
  /** A `toggle-summary` first, then the body blocks. */
  children: (ToggleSummaryElement | BlockElement)[];
}

export interface SourceElement {
  type: 'source';
  collapsed: boolean;
  children: BlockElement[];
}

export type ListLikeElement = ListItemElement | NumberedListItemElement | TodoItemElement | QuestionItemElement;

export type BlockElement =
  | ParagraphElement
  | HeadingElement
  | BlockQuoteElement
  | DividerElement
  | ListLikeElement
  | QuestionSetElement
  | CodeBlockElement
  | TableElement
  | ToggleElement
  | SourceElement;

export type MdElement = BlockElement | ToggleSummaryElement | InlineElement;
export type MdNode = MdElement | TextLeaf;

/** Blocks whose children are inline content. */
export type TextBlockElement =
  ParagraphElement | HeadingElement | BlockQuoteElement | ListLikeElement | ToggleSummaryElement;

export const MAX_INDENT = 4;

declare module 'slate' {
  interface CustomTypes {
    Element: MdElement;
    Text: TextLeaf;
  }
}
