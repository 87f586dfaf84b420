// A question item answered by a drop of its handle's link on another card: a reference to that card at the
// item's end, made once.

import { Editor, Element, Transforms, type Path } from 'slate';
import type { CardRefElement } from '../markdown';

export function answerQuestionItem(editor: Editor, path: Path, targetId: string): void {
  const [item] = Editor.node(editor, path);
  if (!Element.isElement(item) || item.type !== 'question-item') return;
  const refersToTarget = (child: unknown) =>
    Element.isElement(child) && child.type === 'card-ref' && child.targetId === targetId;
  if (item.children.some(refersToTarget)) return;
  const ref: CardRefElement = { type: 'card-ref', targetId, children: [{ text: '' }] };
  Editor.withoutNormalizing(editor, () => {
    Transforms.insertText(editor, ' ', { at: Editor.end(editor, path) });
    Transforms.insertNodes(editor, ref, { at: Editor.end(editor, path) });
  });
}
