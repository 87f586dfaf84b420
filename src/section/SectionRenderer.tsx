import { useEffect, useState, type MouseEvent } from 'react';
import { getVisibleBounds, currentCamera, useCameraStore, boardFrames } from '../canvas';
import { useSectionStore, type Section } from '../store';
import { SectionFrame } from './SectionFrame';

export const PAD = 200;

function visibleSections(): Section[] {
  const b = getVisibleBounds(currentCamera(), window.innerWidth, window.innerHeight, PAD);
  const out: Section[] = [];
  for (const s of useSectionStore.getState().sections.values()) {
    if (s.x <= b.maxX && s.x + s.width >= b.minX && s.y <= b.maxY && s.y + s.height >= b.minY) out.push(s);
  }
  return out;
}

function sameSections(a: readonly Section[], b: readonly Section[]): boolean {
  return a.length === b.length && a.every((s, i) => s === b[i]);
}

export interface SectionRendererProps {
  /** Shows the label editor of a section; none until the section editor exists. */
  onEditLabel?: (id: string) => void;
  onContextMenu?: (section: Section, e: MouseEvent) => void;
}

/** The section frames that meet the window, padded by 200 screen px, in the sections' order. */
export function SectionRenderer({ onEditLabel, onContextMenu }: SectionRendererProps) {
  const [shown, setShown] = useState<Section[]>(visibleSections);
  useEffect(() => {
    const update = () =>
      setShown((prev) => {
        const next = visibleSections();
        return sameSections(prev, next) ? prev : next;
      });
    update();
    const job = boardFrames.job('overlays', update);
    const a = useSectionStore.subscribe((s, p) => s.sections !== p.sections && job.mark());
    const b = useCameraStore.subscribe(job.mark);
    return () => {
      a();
      b();
      job.stop();
    };
  }, []);
  return (
    <>
      {shown.map((section) => (
        <SectionFrame
          key={section.id}
          section={section}
          onLabelDoubleClick={(id) => onEditLabel?.(id)}
          onContextMenu={onContextMenu}
        />
      ))}
    </>
  );
}
