import { describe, expect, it } from 'vitest';
import { Editor, Transforms } from 'slate';
import { blockShortcutFor, findInlineMarkAtCursor } from './markdownShortcuts';
import { editorWith, textOf, type } from './testEditor';

describe('typing into a card', () => {
  it.each([
    ['heading from "#" and a space', '', '# Hi', '# Hi'],
    ['level-2 heading', '', '## Hi', '## Hi'],
    ['"####" and a space stay text', '', '#### x', '#### x'],
    ['bullet, then checked to-do', '# t', '\n- [x] 買菜', '# t\n- [x] 買菜'],
    ['bullet, then open to-do', '# t', '\n- [ ] a', '# t\n- [ ] a'],
    ['numbered item drops the typed number', '', '12. a', '1. a'],
    ['quote', '', '> q', '> q'],
    ['question item joins a question set', '# t', '\n- [?] why', '# t\n- [?] why'],
    ['bold closes at the caret', '', 'a **b** c', 'a **b** c'],
    ['italic keeps the letter before', '', 'a*b*', 'a*b*'],
    ['two asterisks, b, one asterisk stay literal', '', '**b*', '**b*'],
    ['highlight', '', '==h==', '==h=='],
    ['inline code', '', '`c`', '`c`'],
    ['an address and a space become a link', '', 'see https://a.example/x ', 'see <https://a.example/x> '],
    ['「 pairs', '', '「', '「」'],
    ['typing the closer steps over it', '', '「x」', '「x」'],
    ['Backspace right after 「 removes both marks', '', '「\b', ''],
    ['Enter after a heading gives a paragraph', '', '# T\nbody', '# T\nbody'],
    ['Enter in an empty bullet ends the list', '', '- a\n\nb', '- a\nb'],
    ['Backspace at a heading start makes it a paragraph', '# H', '', '# H'],
  ])('%s', (_name, start, keys, expected) => {
    const editor = editorWith(start);
    type(editor, keys);
    expect(textOf(editor)).toBe(expected);
  });

  it('marks the inner text, and typing goes on unmarked', () => {
    const editor = editorWith('');
    type(editor, 'a*b*c');
    const leaves = (editor.children[0] as { children: { text: string; italic?: boolean }[] }).children;
    expect(leaves.map((l) => [l.text, !!l.italic])).toEqual([
      ['a', false],
      ['b', true],
      ['c', false],
    ]);
  });

  it('leaves a second bold pattern literal in a block that already has marks', () => {
    const editor = editorWith('');
    type(editor, '**a** **b**');
    expect(textOf(editor)).toContain('**b**');
    const bold = (editor.children[0] as { children: { bold?: boolean }[] }).children.filter((l) => l.bold);
    expect(bold).toHaveLength(1);
  });

  it('pairs nothing inside a code block, where Enter is a line feed', () => {
    const editor = editorWith('```\nx\n```');
    type(editor, '(\ny');
    expect(textOf(editor)).toBe('```\nx(\ny\n```');
  });

  it('wraps a selected word in parentheses and keeps it selected', () => {
    const editor = editorWith('a word');
    Transforms.select(editor, { anchor: { path: [0, 0], offset: 2 }, focus: { path: [0, 0], offset: 6 } });
    type(editor, '(');
    expect(textOf(editor)).toBe('a (word)');
    expect(Editor.string(editor, editor.selection!)).toBe('word');
  });

  it('walks an indented bullet back before it turns into a paragraph', () => {
    const editor = editorWith('- a\n    - ');
    type(editor, '\n');
    expect(textOf(editor)).toBe('- a\n  - ');
  });
});

describe('shortcut tables', () => {
  it.each([
    ['#', 'paragraph', 'heading-1'],
    ['-', 'heading-2', 'list-item'],
    ['12.', 'paragraph', 'numbered-list-item'],
    ['12.', 'list-item', null],
    ['[x]', 'list-item', 'todo-item'],
    ['[?]', 'list-item', 'question-item'],
    ['- [?]', 'paragraph', 'question-item'],
    ['[x]', 'paragraph', null],
  ])('%s in a %s', (text, outer, expected) => {
    expect(blockShortcutFor(text, outer)?.type ?? null).toBe(expected);
  });

  it.each([
    ['x **b**', { start: 2, inner: 'b', mark: 'bold' }],
    ['a*b*', { start: 1, inner: 'b', mark: 'italic' }],
    ['**b*', null],
    ['==h==', { start: 0, inner: 'h', mark: 'highlight' }],
    ['`a\nb`', null],
  ])('%j', (text, expected) => {
    expect(findInlineMarkAtCursor(text)).toEqual(expected);
  });
});
