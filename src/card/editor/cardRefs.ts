// The reference menu's rows and the chip it inserts.

import { Node, Text, Transforms, type Editor, type Point } from 'slate';
import { previewLabel, type CardRefElement } from '../markdown';
import { useCardStore } from '../../store';
import { searchCardsFulltext } from './services';
import { typedAfter } from './slashItems';

export interface CardRefHit {
  readonly id: string;
  readonly label: string;
}

export function searchCardRef(query: string, limit = 8): CardRefHit[] {
  const cards = useCardStore.getState().cards;
  const ids = query
    ? searchCardsFulltext(query, limit).map((h) => h.id)
    : [...cards.values()]
        .sort((a, b) => b.updatedAt - a.updatedAt)
        .slice(0, limit)
        .map((c) => c.id);
  return ids.slice(0, limit).map((id) => ({ id, label: previewLabel(cards.get(id)?.md) }));
}

export function computeRefFilter(editor: Editor, anchor: Point): { filter: string } | { close: true } {
  const sel = editor.selection;
  if (!sel) return { close: true };
  const text = leafText(editor, anchor);
  const trigger = text[anchor.offset] === '@' ? 1 : text.startsWith('[[', anchor.offset) ? 2 : 0;
  if (!trigger) return { close: true };
  return typedAfter(editor, anchor, trigger, /[\n\] ]/);
}

function leafText(editor: Editor, point: Point): string {
  const node = Node.has(editor, point.path) ? Node.get(editor, point.path) : null;
  return node && Text.isText(node) ? node.text : '';
}

export function applyCardRefHit(editor: Editor, anchor: Point, cardId: string): void {
  const sel = editor.selection;
  if (!sel) return;
  Transforms.delete(editor, { at: { anchor, focus: sel.anchor } });
  const chip: CardRefElement = { type: 'card-ref', targetId: cardId, children: [{ text: '' }] };
  Transforms.insertNodes(editor, chip);
  Transforms.move(editor, { distance: 1, unit: 'offset' });
}
