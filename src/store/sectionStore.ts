import { create } from 'zustand';
import { useCardStore } from './cardStore';
import { sameFields } from './sameFields';
import { cardsInSection } from './sectionGeometry';
import { SnapshotMap } from './snapshotMap';
import type { Section } from './types';

export interface SectionState {
  /** In the order sections were added. */
  readonly sections: SnapshotMap<string, Section>;
  hydrate(rows: readonly Section[]): void;
  addSection(section: Section): void;
  updateSection(id: string, partial: Partial<Omit<Section, 'id'>>): void;
  removeSection(id: string): void;
  shiftSection(id: string, dx: number, dy: number): void;
  resizeSection(id: string, x: number, y: number, width: number, height: number): void;
  /** Changes nothing; the ids of the cards inside the section now, which a section drag moves along. */
  beginMoveSection(id: string): string[];
}

export const useSectionStore = create<SectionState>()((set, get) => {
  const update = (id: string, change: (section: Section) => Section) =>
    set((s) => {
      const section = s.sections.get(id);
      if (!section) return s;
      const changed = change(section);
      return sameFields(changed, section) ? s : { sections: s.sections.set(id, changed) };
    });

  return {
    sections: SnapshotMap.ordered(),

    hydrate: (rows) => set({ sections: SnapshotMap.ordered(rows.map((r) => [r.id, r] as const)) }),

    addSection: (section) =>
      set((s) => {
        const sections = s.sections.set(section.id, section);
        return sections === s.sections ? s : { sections };
      }),

    updateSection: (id, partial) => update(id, (section) => ({ ...section, ...partial, id })),

    removeSection: (id) =>
      set((s) => {
        const sections = s.sections.delete(id);
        return sections === s.sections ? s : { sections };
      }),

    shiftSection: (id, dx, dy) => update(id, (section) => ({ ...section, x: section.x + dx, y: section.y + dy })),

    resizeSection: (id, x, y, width, height) => update(id, (section) => ({ ...section, x, y, width, height })),

    beginMoveSection: (id) => {
      const section = get().sections.get(id);
      return section ? cardsInSection(section, useCardStore.getState().placements) : [];
    },
  };
});
