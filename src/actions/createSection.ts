import { screenToWorld, currentCamera } from '../canvas';
import { pushHistory } from '../history';
import { useCardStore, bboxOfPlacements, useSectionStore, NEW_SECTION_LABEL, SECTION_COLORS, type Box } from '../store';
import { useSelectionStore } from '../session';

const DEFAULT_SECTION_WIDTH = 400;
const DEFAULT_SECTION_HEIGHT = 300;

/** A frame around the selection of two or more cards, else a default frame at the window centre. */
export function createSectionFromSelectionOrCenter(): void {
  const selected = useSelectionStore.getState().selectedIds;
  const around = selected.size >= 2 ? bboxOfPlacements(selected, useCardStore.getState().placements) : null;
  const frame: Box = around ?? centredDefaultFrame();
  const section = {
    id: crypto.randomUUID(),
    label: NEW_SECTION_LABEL,
    ...frame,
    color: SECTION_COLORS[0],
    createdAt: Date.now(),
  };
  useSectionStore.getState().addSection(section);
  pushHistory({ kind: 'addSection', section });
  useSelectionStore.getState().clear();
}

function centredDefaultFrame(): Box {
  const centre = screenToWorld(window.innerWidth / 2, window.innerHeight / 2, currentCamera());
  return {
    x: centre.x - DEFAULT_SECTION_WIDTH / 2,
    y: centre.y - DEFAULT_SECTION_HEIGHT / 2,
    width: DEFAULT_SECTION_WIDTH,
    height: DEFAULT_SECTION_HEIGHT,
  };
}
