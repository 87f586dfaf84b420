// Keeps the edited tree within the card text's structure. Each rule makes one change and returns; the
// editor normalises again until no rule fires.

import { Editor, Element, Node, Path, Transforms, type NodeEntry } from 'slate';
import type { BlockElement, MdElement } from '../markdown';
import { emptyParagraph } from './blocks';

function isType(node: Node | undefined, type: string): node is MdElement {
  return !!node && Element.isElement(node) && node.type === type;
}

/** A nested container cannot keep its structure; its text stays as one paragraph. */
function flattenToParagraph(editor: Editor, path: Path): void {
  const node = Node.get(editor, path);
  Editor.withoutNormalizing(editor, () => {
    Transforms.removeNodes(editor, { at: path });
    Transforms.insertNodes(editor, { type: 'paragraph', children: [{ text: Node.string(node) }] }, { at: path });
  });
}

function normalizeToggle(editor: Editor, node: MdElement, path: Path): boolean {
  if (!isType(node.children[0], 'toggle-summary')) {
    Transforms.insertNodes(editor, { type: 'toggle-summary', children: [{ text: '' }] }, { at: [...path, 0] });
    return true;
  }
  if (node.children.length < 2) {
    Transforms.insertNodes(editor, emptyParagraph(), { at: [...path, 1] });
    return true;
  }
  for (let i = 1; i < node.children.length; i++) {
    if (isType(node.children[i], 'toggle')) {
      flattenToParagraph(editor, [...path, i]);
      return true;
    }
  }
  return false;
}

function normalizeSource(editor: Editor, node: MdElement, path: Path): boolean {
  if (node.children.length === 0) {
    Transforms.insertNodes(editor, emptyParagraph(), { at: [...path, 0] });
    return true;
  }
  for (let i = 0; i < node.children.length; i++) {
    const child = node.children[i];
    if (isType(child, 'toggle') || isType(child, 'source')) {
      flattenToParagraph(editor, [...path, i]);
      return true;
    }
  }
  return false;
}

/** Question items gather into the first question set, which runs to the end of the card but for source blocks. */
function normalizeRoot(editor: Editor): boolean {
  const blocks = editor.children as BlockElement[];
  const setIndex = blocks.findIndex((b) => b.type === 'question-set');
  const itemIndex = blocks.findIndex((b) => b.type === 'question-item');
  if (itemIndex >= 0) {
    if (setIndex < 0) {
      Transforms.wrapNodes(editor, { type: 'question-set', children: [] }, { at: [itemIndex] });
    } else if (setIndex < itemIndex) {
      const set = blocks[setIndex] as MdElement;
      Transforms.moveNodes(editor, { at: [itemIndex], to: [setIndex, set.children.length] });
    } else {
      Transforms.moveNodes(editor, { at: [itemIndex], to: [setIndex, 0] });
    }
    return true;
  }
  if (setIndex < 0) return false;
  const setLength = (blocks[setIndex] as MdElement).children.length;
  for (let i = setIndex + 1; i < blocks.length; i++) {
    if (blocks[i]?.type !== 'source') {
      Transforms.moveNodes(editor, { at: [i], to: [setIndex, setLength] });
      return true;
    }
  }
  return false;
}

function normalizeQuestionSet(editor: Editor, node: MdElement, path: Path): boolean {
  if (!node.children.some((c) => Element.isElement(c))) {
    Transforms.removeNodes(editor, { at: path });
    return true;
  }
  for (let i = 0; i < node.children.length; i++) {
    const child = node.children[i];
    if (isType(child, 'question-set')) {
      Transforms.unwrapNodes(editor, { at: [...path, i] });
      return true;
    }
    if (isType(child, 'source')) {
      Transforms.liftNodes(editor, { at: [...path, i] });
      return true;
    }
  }
  if (!node.children.some((c) => isType(c, 'question-item'))) {
    Transforms.unwrapNodes(editor, { at: path });
    return true;
  }
  return false;
}

function normalizeSummary(editor: Editor, path: Path): boolean {
  const parent = path.length > 1 ? Node.get(editor, Path.parent(path)) : editor;
  if (isType(parent, 'toggle')) return false;
  Transforms.setNodes(editor, { type: 'paragraph' }, { at: path });
  return true;
}

/** Applies the first rule that changes the node; true when one did. */
export function normalizeCardNode(editor: Editor, [node, path]: NodeEntry): boolean {
  if (path.length === 0) return normalizeRoot(editor);
  if (!Element.isElement(node)) return false;
  switch (node.type) {
    case 'toggle':
      return normalizeToggle(editor, node, path);
    case 'source':
      return normalizeSource(editor, node, path);
    case 'question-set':
      return normalizeQuestionSet(editor, node, path);
    case 'toggle-summary':
      return normalizeSummary(editor, path);
    default:
      return false;
  }
}
