// Tag changes over many cards: each one a single undo step.

import { appConfirm, appToast } from '../lib';
import { applyMetadataBatch, type MetadataChange } from '../history';
import { useCardStore } from '../store';
import { useUiStore } from '../session';
import { registerTag, renameTag, unregisterTag, useTagStore, extractCardTags, isValidTag } from '../tag';
import { INVALID_TAG_MESSAGE, renamedTags } from './tagEntries';

function changeTags(
  change: (tags: readonly string[]) => readonly string[] | null,
  ids: Iterable<string> = useCardStore.getState().cards.keys(),
): void {
  const cards = useCardStore.getState().cards;
  const entries: MetadataChange[] = [];
  for (const id of new Set(ids)) {
    const card = cards.get(id);
    if (!card) continue;
    const before = extractCardTags(card);
    const after = change(before);
    if (after) entries.push({ id: card.id, before: { tags: [...before] }, after: { tags: [...after] } });
  }
  applyMetadataBatch(entries);
}

/** False, with the toast, when the name is refused. */
export function checkTagName(name: string): boolean {
  if (isValidTag(name)) return true;
  appToast(INVALID_TAG_MESSAGE, 'error');
  return false;
}

export function renameTagEverywhere(from: string, to: string): void {
  if (to === '' || to === from || !checkTagName(to)) return;
  changeTags((tags) => (tags.includes(from) ? renamedTags(tags, from, to) : null));
  if (useTagStore.getState().registeredTags.has(from)) renameTag(from, to);
  const ui = useUiStore.getState();
  if (ui.tagFilter === from) ui.setTagFilter(to);
}

export async function deleteTagEverywhere(tag: string, count: number): Promise<boolean> {
  const question = count === 0 ? `要刪除 #${tag} 嗎?` : `要刪除 #${tag} 嗎?(會從 ${count} 張卡片裡移除)`;
  if (!(await appConfirm(question, { title: '刪除標籤', danger: true }))) return false;
  changeTags((tags) => (tags.includes(tag) ? tags.filter((t) => t !== tag) : null));
  unregisterTag(tag);
  const ui = useUiStore.getState();
  if (ui.tagFilter === tag) ui.setTagFilter(null);
  return true;
}

/** Appends the tag to every listed card that lacks it; registered even when all have it. */
export function addTagToCards(ids: readonly string[], tag: string): void {
  registerTag(tag);
  changeTags((tags) => (tags.includes(tag) ? null : [...tags, tag]), ids);
}
