// Texts of new cards.

/** An empty title, one empty bullet and an open, empty source block. */
export function newCardMd(): string {
  return ['# ', '- ', '<details open data-tavik="source">', '<summary>原文</summary>', '', '', '', '</details>'].join(
    '\n',
  );
}

export function newBlankCardMd(): string {
  return '# \n';
}

/** An empty title and one open question. */
export function newQuestionSetMd(): string {
  return ['# ', '', '- [?] '].join('\n');
}
