import { describe, expect, it } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { GrowingMarkdownView, growingTextPieces } from './growingText';
import { MarkdownView } from './MarkdownView';

const lines = (n: number, make: (i: number) => string) => Array.from({ length: n }, (_, i) => make(i)).join('\n');

describe('growingTextPieces', () => {
  it.each([
    ['plain lines', lines(40, (i) => `第 ${i} 行,${'字'.repeat(20)}`)],
    ['a numbered list across many pieces', lines(60, (i) => `${i + 1}. item ${'x'.repeat(30)}`)],
    [
      'numbered items after paragraphs',
      lines(60, (i) => (i % 7 === 6 ? `${i}. n ${'y'.repeat(30)}` : `p ${'z'.repeat(30)}`)),
    ],
    [
      'a code fence',
      `${lines(30, () => 'a'.repeat(40))}\n\`\`\`\n${lines(30, () => '# not a heading')}\n\`\`\`\nafter`,
    ],
    ['a table', `${lines(30, () => 'b'.repeat(40))}\n| a | b |\n| --- | --- |\n${lines(30, () => '| 1 | 2 |')}`],
    [
      'a details block',
      `${lines(30, () => 'c'.repeat(40))}\n<details>\n<summary>s</summary>\n\n${lines(30, () => 'd'.repeat(40))}\n</details>`,
    ],
    ['question items', `${lines(30, () => 'e'.repeat(40))}\n- [?] why\n${lines(30, () => 'f'.repeat(40))}`],
    ['blank lines and headings', lines(50, (i) => (i % 5 === 0 ? '' : i % 5 === 1 ? `## h${i}` : 'g'.repeat(40)))],
  ])('%s drawn in pieces look as drawn whole, at every length', (_name, md) => {
    for (let end = 0; end <= md.length; end += 97) {
      const text = md.slice(0, end);
      expect(growingTextPieces(text, 300).join('\n')).toBe(text);
      expect(renderToStaticMarkup(<GrowingMarkdownView md={text} pieceChars={300} />)).toBe(
        renderToStaticMarkup(<MarkdownView md={text} />),
      );
    }
  });

  it('keeps its settled pieces as the text grows and cuts long plain text', () => {
    const md = lines(200, (i) => `line ${i} ${'w'.repeat(40)}`);
    const early = growingTextPieces(md.slice(0, 5000), 1000);
    const late = growingTextPieces(md, 1000);
    expect(early.length).toBeGreaterThan(3);
    expect(late.slice(0, early.length - 1)).toEqual(early.slice(0, -1));
  });
});
