// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { Editor } from 'slate';
import { applySlashItem, computeSlashFilter, filterSlashItems, SLASH_ITEMS, SYMBOL_ITEMS } from './slashItems';
import { editorWith, textOf, type } from './testEditor';
import { useDialogStore } from '../../lib';

const labels = (filter: string) => filterSlashItems(filter).map((r) => r.label);

describe('slash menu rows', () => {
  it.each<[string, string[]]>([
    ['', SLASH_ITEMS.map((s) => s.label)],
    ['=', SYMBOL_ITEMS.map((s) => s.label)],
    ['=箭', ['箭頭 →', '轉折箭頭 ⤷']],
    ['heading', ['標題 1', '標題 2', '標題 3']],
    ['TODO', ['待辦清單']],
    ['zzz', []],
  ])('%j', (filter, expected) => {
    expect(labels(filter)).toEqual(expected);
  });
});

/** Types "/" and the filter after the text, then picks the row with the label. */
function pick(md: string, filter: string, label: string) {
  let anchor = null as Parameters<typeof applySlashItem>[1] | null;
  const editor = editorWith(md, { onSlashTyped: (point) => (anchor = point) });
  type(editor, '/' + filter);
  const row = filterSlashItems(filter).find((r) => r.label === label)!;
  applySlashItem(editor, anchor!, row);
  return editor;
}

describe('picking a slash row', () => {
  it.each([
    ['h2 turns the block into a heading and drops the "/h2"', 'abc', 'h2', '標題 2', '## abc'],
    ['the source block replaces the paragraph and its text', '# t\nold', 'source', '原文區', 'source'],
    ['the toggle replaces the paragraph and its text', '# t\nold', 'toggle', '摺疊清單', 'toggle'],
    ['a symbol goes in as text', 'a', '=箭', '箭頭 →', 'a→'],
  ])('%s', (_name, md, filter, label, expected) => {
    const editor = pick(md, filter, label);
    if (expected === 'source' || expected === 'toggle') {
      expect(editor.children.map((b) => (b as { type: string }).type)).toEqual(['heading-1', expected]);
      expect(textOf(editor)).not.toContain('old');
    } else {
      expect(textOf(editor)).toBe(expected);
    }
  });

  const SOURCE_BODY = '<details open data-tavik="source">\n<summary>原文</summary>\n\nx\n\n</details>';
  it.each([
    ['a paragraph', '# t\nold', '# t\n' + SOURCE_BODY],
    ['a bullet', '# t\n- a\n- old', '# t\n- a\n' + SOURCE_BODY],
    ['a quote', '# t\n> old', '# t\n' + SOURCE_BODY],
    [
      'a question of a set, the source standing after the set',
      '# t\n- [?] q1\n- [?] q2\n- [?] old',
      '# t\n- [?] q1\n- [?] q2\n' + SOURCE_BODY,
    ],
  ])('the source block replaces %s and takes the typed text', (_name, md, expected) => {
    const editor = pick(md, 'source', '原文區');
    type(editor, 'x');
    expect(textOf(editor)).toBe(expected);
  });

  it('refuses a source block inside a toggle with a toast and leaves the text', () => {
    const md = '<details open>\n<summary>s</summary>\n\nin\n\n</details>';
    const editor = pick(md, 'source', '原文區');
    expect(textOf(editor)).toBe(md);
    expect(useDialogStore.getState().toasts.at(-1)?.message).toBe('原文區不支援巢狀,請先把游標移到外面');
  });

  it('puts the caret between the marks of a paired symbol', () => {
    const editor = pick('', '=引號', '引號 「」');
    type(editor, 'x');
    expect(textOf(editor)).toBe('「x」');
  });

  it('refuses a toggle inside a source block with a toast and leaves the text', () => {
    const editor = editorWith('<details open data-tavik="source">\n<summary>原文</summary>\n\nin\n\n</details>');
    let anchor = null as Parameters<typeof applySlashItem>[1] | null;
    const withMenu = editorWith(textOf(editor), { onSlashTyped: (p) => (anchor = p) });
    type(withMenu, '/toggle');
    applySlashItem(
      withMenu,
      anchor!,
      SLASH_ITEMS.find((s) => s.id === 'toggle')!,
    );
    expect(textOf(withMenu)).toBe(textOf(editor));
    expect(useDialogStore.getState().toasts.at(-1)?.message).toContain('摺疊清單裡不能再放摺疊清單');
  });

  it('closes the menu at a space', () => {
    const editor = editorWith('');
    type(editor, '/ ');
    const anchor = { path: Editor.start(editor, []).path, offset: 0 };
    expect(computeSlashFilter(editor, anchor)).toEqual({ close: true });
  });
});
