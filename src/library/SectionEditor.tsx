import { useEffect, useRef, type KeyboardEvent } from 'react';
import { SECTION_COLORS, useSectionStore } from '../store';
import { SectionSwatch } from './SectionSwatch';
import { useSectionEditor } from './menuStores';
import { deleteSection } from './sectionActions';

function Editor({ sectionId, onClose }: { sectionId: string; onClose: () => void }) {
  const section = useSectionStore((s) => s.sections.get(sectionId));
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.select();
  }, []);
  useEffect(() => {
    if (!section) onClose();
  }, [section, onClose]);
  if (!section) return null;
  const commit = () => {
    const label = (field.current?.value ?? section.label).trim();
    if (label !== section.label) useSectionStore.getState().updateSection(sectionId, { label });
    onClose();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === 'Enter') commit();
    else if (e.key === 'Escape') {
      e.preventDefault();
      onClose();
    }
  };
  return (
    <div
      className="vellora-section-editor"
      role="dialog"
      aria-label="編輯群組"
      onPointerDown={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      <div className="vellora-section-editor-caption">群組名稱</div>
      <input
        ref={field}
        className="vellora-section-editor-input"
        defaultValue={section.label}
        autoFocus
        onKeyDown={onKeyDown}
      />
      <div className="vellora-section-editor-caption">顏色</div>
      <div className="vellora-section-menu-colors">
        {SECTION_COLORS.map((color) => (
          <SectionSwatch
            key={color}
            color={color}
            size={24}
            current={section.color === color}
            onClick={() => useSectionStore.getState().updateSection(sectionId, { color })}
          />
        ))}
      </div>
      <div className="vellora-section-editor-actions">
        <button
          type="button"
          className="vellora-section-editor-btn is-danger"
          onClick={() => {
            deleteSection(sectionId);
            onClose();
          }}
        >
          刪除
        </button>
        <span className="vellora-section-editor-spacer" />
        <button type="button" className="vellora-section-editor-btn" onClick={onClose}>
          取消
        </button>
        <button type="button" className="vellora-section-editor-btn is-primary" onClick={commit}>
          完成
        </button>
      </div>
    </div>
  );
}

export function SectionEditor() {
  const sectionId = useSectionEditor((s) => s.sectionId);
  const close = useSectionEditor((s) => s.close);
  if (sectionId === null) return null;
  return <Editor key={sectionId} sectionId={sectionId} onClose={close} />;
}
