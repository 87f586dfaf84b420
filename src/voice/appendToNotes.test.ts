import { describe, expect, it } from 'vitest';
import { newCardMd } from '../store';
import { appendToNotes } from './appendToNotes';

describe('dictated text added to the notes', () => {
  it.each([
    [
      'the default template keeps its empty bullet',
      newCardMd(),
      ['# ', '- ', '- 說的話', ...newCardMd().split('\n').slice(2)],
    ],
    ['no source block, trailing blank lines go', '# T\n內容\n\n  \n', ['# T', '內容', '說的話']],
    ['an empty card', '\n\n', ['說的話']],
    [
      'blank lines before the source block go',
      '# T\n\n\n<details data-tavik="source">\n<summary>原文</summary>\n</details>',
      ['# T', '- 說的話', '<details data-tavik="source">', '<summary>原文</summary>', '</details>'],
    ],
  ])('%s', (_name, md, lines) => {
    expect(appendToNotes(md, '說的話')).toBe(lines.join('\n'));
  });

  it('keeps line breaks of the dictated text after the bullet mark', () => {
    expect(appendToNotes(newCardMd(), '一\n二').split('\n').slice(2, 4)).toEqual(['- 一', '二']);
  });
});
