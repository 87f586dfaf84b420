// Texts of new cards.

/** An empty title, one empty bullet and an open, empty source block. */
export function newCardMd(): string {
  return ['# ', '- ', '<details open data-tavik="source">', '<summary>原文</summary>', '', '', '', '</details>'].join('\n');
}

export function newBlankCardMd(): string {
  return '# \n';
}

export { newQuestionSetMd } from '../card/markdown/structure';
