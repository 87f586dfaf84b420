import { pushHistory, useHistoryStore, type HistoryAction } from '../history';
import { appToast } from '../lib';
import { linksForNode, NEW_SECTION_LABEL, SECTION_COLORS, useLinkStore, useSectionStore, type Section } from '../store';

export const NEW_SECTION_W = 400;
export const NEW_SECTION_H = 300;

export function addSectionAt(worldX: number, worldY: number): void {
  const section: Section = {
    id: crypto.randomUUID(),
    label: NEW_SECTION_LABEL,
    x: worldX - NEW_SECTION_W / 2,
    y: worldY - NEW_SECTION_H / 2,
    width: NEW_SECTION_W,
    height: NEW_SECTION_H,
    color: SECTION_COLORS[0],
    createdAt: Date.now(),
  };
  useSectionStore.getState().addSection(section);
  pushHistory({ kind: 'addSection', section });
}

/** Removes the section with its links, leaving its cards; one undo step brings both back. */
export function deleteSection(id: string): void {
  const section = useSectionStore.getState().sections.get(id);
  if (!section) return;
  const affectedLinks = linksForNode(id);
  useLinkStore.getState().removeLinksForSection(id);
  useSectionStore.getState().removeSection(id);
  const action: HistoryAction = { kind: 'removeSection', section, affectedLinks };
  pushHistory(action);
  appToast('已刪除群組(框內卡片還在)', 'info', {
    action: { label: '復原', onClick: () => useHistoryStore.getState().undoSpecific(action) },
  });
}
