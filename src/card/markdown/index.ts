// The card text format: parser, serializer, structure readings and the read-only renderer.
export {
  type BlockElement,
  type BlockQuoteElement,
  type CardRefElement,
  type CodeBlockElement,
  type DividerElement,
  type HeadingElement,
  type HeadingType,
  type HighlightColor,
  type InlineElement,
  type InlineNode,
  type LinkElement,
  type ListItemElement,
  type ListLikeElement,
  MAX_INDENT,
  type MdElement,
  type MdNode,
  type NumberedListItemElement,
  type ParagraphElement,
  type QuestionItemElement,
  type QuestionSetElement,
  type SourceElement,
  type TableElement,
  type TextBlockElement,
  type TextLeaf,
  type TodoItemElement,
  type ToggleElement,
  type ToggleSummaryElement,
} from './types';
export { mdToSlate, mdToSlateReadonly } from './parse';
export { slateToMd } from './serialize';
export { DETAILS_CLOSE_RE, DETAILS_OPEN_RE, SUMMARY_LINE_RE, TABLE_ALIGN_RE, detailsIsSource } from './patterns';
export {
  HIGHLIGHT_BG,
  HIGHLIGHT_CODE,
  HIGHLIGHT_FROM_CODE,
  HIGHLIGHT_MARK_STYLE,
  parseInlineText,
  serializeInlineText,
} from './inline';
export {
  answerQuestionInMd,
  cardLayout,
  computeNumberedIndex,
  isAnsweredQuestion,
  isQuestionSet,
  newQuestionSetMd,
  noteStatus,
  questionClass,
  questionNumber,
  questionStats,
  type CardLayout,
  type NoteStatus,
} from './structure';
export { firstLineTitle, previewLabel, stripSourceSections } from './titles';
export { previewLines } from './previewText';
export { firstSourceBlockLine, sourceText } from './sourceBlock';
export { parseTable, type ParsedTable } from './table';
export { isSafeUrl, openExternal } from './links';
export { MarkdownView, type MarkdownViewProps } from './MarkdownView';
export { GrowingMarkdownView } from './growingText';
export { CardRefChip } from './CardRefChip';
export {
  CardReferenceActionsContext,
  useCardReferenceActions,
  type CardReferenceActions,
} from './cardReferenceActions';
export { TableView } from './TableView';
export { QaHead, type QaHeadProps } from './QaHead';
