// Right clicks on the board. Live cards, links and section frames open their own menus; a right press
// anywhere else, painted cards included, opens the section menu, the selection's card menu or the board menu.

import type { MouseEvent } from 'react';
import { screenToWorld, currentCamera } from '../../canvas';
import { useCanvasContextMenu, useLinkContextMenu, useSectionContextMenu, useSectionEditor } from '../../library';
import { useSectionStore, type Section } from '../../store';
import { useSelectionStore, useCardMenuStore } from '../../session';

function sectionAt(wx: number, wy: number): Section | undefined {
  for (const s of useSectionStore.getState().sections.values()) {
    if (wx >= s.x && wx <= s.x + s.width && wy >= s.y && wy <= s.y + s.height) return s;
  }
  return undefined;
}

export function onBoardContextMenu(e: MouseEvent<HTMLElement>): void {
  e.preventDefault();
  const r = e.currentTarget.getBoundingClientRect();
  const w = screenToWorld(e.clientX - r.left, e.clientY - r.top, currentCamera());
  const section = sectionAt(w.x, w.y);
  if (section) {
    useSectionContextMenu.getState().show(section.id, e.clientX, e.clientY, w.x, w.y);
    return;
  }
  const selected = useSelectionStore.getState().selectedIds;
  const first = selected.values().next();
  if (selected.size >= 2 && !first.done) {
    useCardMenuStore.getState().open(first.value, e.clientX, e.clientY);
    return;
  }
  useCanvasContextMenu.getState().show(e.clientX, e.clientY, w.x, w.y);
}

export function onLinkContextMenu(linkId: string, clientX: number, clientY: number): void {
  useLinkContextMenu.getState().show(linkId, clientX, clientY);
}

export function onSectionContextMenu(section: Section, e: MouseEvent): void {
  const board = document.querySelector('.vellora-canvas')?.getBoundingClientRect();
  const w = screenToWorld(e.clientX - (board?.left ?? 0), e.clientY - (board?.top ?? 0), currentCamera());
  useSectionContextMenu.getState().show(section.id, e.clientX, e.clientY, w.x, w.y);
}

export function onSectionEditLabel(sectionId: string): void {
  useSectionEditor.getState().open(sectionId);
}
