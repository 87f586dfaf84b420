// A large HTML paste is converted and inserted a slice at a time, so the page keeps drawing while it runs: the
// markup parsed and walked in slices, then the blocks inserted 25 at a time, all as one undo step.

import { Editor, Element, Transforms, type Descendant } from 'slate';
import { HistoryEditor } from 'slate-history';
import { appToast, failMessage } from '../../lib';
import { mdToSlate } from '../markdown';
import { htmlToMdInSlices } from './htmlToMd';

/** Markup longer than this is pasted in slices; a shorter paste is converted at once. */
export const LARGE_PASTE_CHARS = 100_000;
const INSERT_SLICE_BLOCKS = 25;
export const PASTE_CUT_SHORT = '編輯在貼上完成前結束了,只貼上了前面一部分。';

export interface Slicing {
  /** Resolves when the page has had its turn to draw. */
  pause(): Promise<void>;
  /** False once the editor is closed: the rest of the paste is not written into a card no longer edited. */
  isOpen(): boolean;
}

export const pauseForFrame = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

/** Inserts the blocks at the caret as one fragment would, in slices. */
export async function insertBlocksInSlices(
  editor: HistoryEditor,
  blocks: Descendant[],
  { pause, isOpen }: Slicing,
): Promise<void> {
  const first = blocks.slice(0, INSERT_SLICE_BLOCKS);
  const middle = blocks.slice(INSERT_SLICE_BLOCKS, -1);
  const last = blocks.length > INSERT_SLICE_BLOCKS ? blocks.slice(-1) : [];
  // The first slice and the last block go in as one fragment, so the text around the caret joins them as it
  // would join a paste in one piece; the blocks between then go in before the last one.
  Transforms.insertFragment(editor, [...first, ...last]);
  if (middle.length === 0) return;
  const caretBlock = Editor.above(editor, {
    match: (n) => Element.isElement(n) && Editor.isBlock(editor, n),
    mode: 'lowest',
  });
  if (!caretBlock) return;
  const before = Editor.pathRef(editor, caretBlock[1]);
  try {
    for (let at = 0; at < middle.length; at += INSERT_SLICE_BLOCKS) {
      await pause();
      const path = before.current;
      if (!path) return;
      if (!isOpen()) {
        appToast(PASTE_CUT_SHORT, 'error');
        return;
      }
      HistoryEditor.withMerging(editor, () =>
        Transforms.insertNodes(editor, middle.slice(at, at + INSERT_SLICE_BLOCKS), { at: path }),
      );
    }
  } finally {
    before.unref();
  }
}

/** Converts a large HTML paste to card text between frames and inserts it at the caret. */
export async function pasteLargeHtml(editor: HistoryEditor, html: string, slicing: Slicing): Promise<void> {
  let blocks: Descendant[];
  try {
    const md = await htmlToMdInSlices(html, slicing.pause);
    blocks = md ? mdToSlate(md) : [];
  } catch (err) {
    console.warn('[cardEditor] paste conversion failed', err);
    appToast(failMessage('貼上'), 'error');
    return;
  }
  if (blocks.length > 0 && slicing.isOpen()) await insertBlocksInSlices(editor, blocks, slicing);
}
