import { IconCheck } from '../../lib';
import { useDiskWriteStore, useEditingStore, useSaveStateStore } from '../../session';

const MARKS = {
  dirty: { icon: null, className: 'vellora-save-indicator is-dirty', title: '未存(Ctrl+S 立即存)', label: '未存' },
  saved: {
    icon: <IconCheck width={12} height={12} />,
    className: 'vellora-save-indicator is-saved',
    title: '已存',
    label: '已存',
  },
} as const;

/**
 * Whether the open editor's text has reached the card store; while writes to disk fail, every card whose
 * text is not on disk shows unsaved with the reason, whatever the editor did.
 */
export function SaveIndicator({ cardId }: { cardId: string }) {
  const isEdited = useEditingStore((s) => s.editingCardId === cardId);
  const state = useSaveStateStore((s) => s.state);
  const failure = useDiskWriteStore((s) => (s.failure?.unsavedCardIds.has(cardId) ? s.failure.reason : null));
  if (failure !== null) {
    const text = `未存:寫入磁碟失敗(${failure})`;
    return <span className="vellora-save-indicator is-dirty" title={text} aria-label={text} role="status" />;
  }
  if (!isEdited || state === null) return null;
  const mark = MARKS[state];
  return (
    <span className={mark.className} title={mark.title} aria-label={mark.label} role="status">
      {mark.icon}
    </span>
  );
}
