import { describe, expect, it } from 'vitest';
import { createEditor, Transforms, type Descendant } from 'slate';
import { withHistory } from 'slate-history';
import { useDialogStore } from '../../lib';
import { insertBlocksInSlices, PASTE_CUT_SHORT } from './largePaste';

const para = (text: string): Descendant => ({ type: 'paragraph', children: [{ text }] }) as Descendant;

function editorWith(texts: string[], caret: { block: number; offset: number }) {
  const editor = withHistory(createEditor());
  editor.children = texts.map(para);
  Transforms.select(editor, { path: [caret.block, 0], offset: caret.offset });
  return editor;
}

const texts = (nodes: Descendant[]) => nodes.map((n) => (n as { children: { text: string }[] }).children[0]!.text);

describe('insertBlocksInSlices', () => {
  it.each([
    ['fewer blocks than a slice', 3],
    ['many slices', 260],
  ])('gives what one fragment gives, with %s, and one undo removes it', async (_name, count) => {
    const blocks = Array.from({ length: count }, (_, i) => para(`p${i}`));
    const whole = editorWith(['top', 'aXb', 'end'], { block: 1, offset: 1 });
    Transforms.insertFragment(whole, structuredClone(blocks));

    let pauses = 0;
    const sliced = editorWith(['top', 'aXb', 'end'], { block: 1, offset: 1 });
    await insertBlocksInSlices(sliced, structuredClone(blocks), {
      pause: () => {
        pauses++;
        return Promise.resolve();
      },
      isOpen: () => true,
    });
    expect(texts(sliced.children)).toEqual(texts(whole.children));
    // Slices of 25: the first with the last block, then the rest.
    expect(pauses).toBe(count > 25 ? Math.ceil((count - 26) / 25) : 0);
    sliced.undo();
    expect(texts(sliced.children)).toEqual(['top', 'aXb', 'end']);
  });

  it('stops when the editor closes midway, and says so', async () => {
    const editor = editorWith(['x'], { block: 0, offset: 1 });
    let open = true;
    await insertBlocksInSlices(
      editor,
      Array.from({ length: 200 }, (_, i) => para(`p${i}`)),
      {
        pause: () => {
          open = false;
          return Promise.resolve();
        },
        isOpen: () => open,
      },
    );
    expect(editor.children).toHaveLength(26);
    expect(useDialogStore.getState().toasts.map((t) => t.message)).toContain(PASTE_CUT_SHORT);
  });
});
