import { useState, type KeyboardEvent, type ReactNode } from 'react';
import { deleteCards } from '../actions';
import { aiUnavailableHint, isAiReady, summarizeSelection } from '../ai';
import { IconAi, IconCopy, IconImage, IconTrash, appConfirm, appToast, IconDoc, IconFolder } from '../lib';
import {
  exportCardsAsPdf,
  exportCardsAsPng,
  exportSelectedCardsAsSeparateFiles,
  exportCombinedCards,
} from '../persistence';
import { useSelectionStore } from '../session';
import { ColorSwatchRow } from './ColorSwatchRow';
import { reportExport } from './reportResult';
import { colourCards, copyNotes } from './selectionActions';
import { addTagToCards, checkTagName } from './tagEdits';
import { typedTagName } from './tagEntries';

export interface MenuItemProps {
  readonly icon?: ReactNode;
  readonly label: string;
  readonly shortcut?: string;
  readonly title?: string;
  readonly danger?: boolean;
  readonly disabled?: boolean;
  readonly onClick: () => void;
  readonly dataAi?: string;
}

export function MenuItem(p: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className={p.danger ? 'vellora-context-menu-item danger is-danger' : 'vellora-context-menu-item'}
      title={p.title}
      disabled={p.disabled}
      data-ai-button={p.dataAi}
      onClick={p.onClick}
    >
      <span className="icon">{p.icon}</span>
      <span className="label">{p.label}</span>
      {p.shortcut && <span className="shortcut">{p.shortcut}</span>}
    </button>
  );
}

export const Divider = () => <div className="vellora-context-menu-divider" />;
export const SectionLabel = ({ children }: { children: ReactNode }) => (
  <div className="vellora-context-menu-section-label">{children}</div>
);

const EXPORT_LOG = '[selection export]';

async function exportMerged(ids: readonly string[]): Promise<void> {
  const md = await appConfirm('要匯出成哪種格式?', {
    title: '匯出格式',
    confirmLabel: 'Markdown (.md)',
    cancelLabel: '純文字 (.txt)',
  });
  await reportExport(
    () => exportCombinedCards(ids, md ? 'md' : 'txt'),
    (r) => `已匯出合併檔(${r.count} 卡)`,
    EXPORT_LOG,
  );
}

function TagField({ ids, onClose }: { ids: readonly string[]; onClose: () => void }) {
  const [text, setText] = useState('');
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      onClose();
      return;
    }
    if (e.key !== 'Enter' || e.nativeEvent.isComposing) return;
    const tag = typedTagName(text, true);
    // A refused name keeps the field and the menu so it can be corrected.
    if (tag === '' || !checkTagName(tag)) return;
    addTagToCards(ids, tag);
    setText('');
    appToast(`已把 #${tag} 加到 ${ids.length} 張卡`, 'success');
    onClose();
  };
  return (
    <div className="vellora-selmenu-tagrow" onMouseDown={(e) => e.stopPropagation()}>
      <input
        className="vellora-mst-input"
        placeholder="加標籤到這些卡(不用 #),Enter"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}

export function SelectionMenu({ ids, onClose }: { ids: readonly string[]; onClose: () => void }) {
  const n = ids.length;
  const ready = isAiReady();
  const run = (action: () => unknown) => () => {
    onClose();
    void action();
  };
  return (
    <>
      <SectionLabel>選中 {n} 張卡</SectionLabel>
      <MenuItem
        icon={<IconCopy />}
        label="複製筆記(不含原文)"
        shortcut="Ctrl+C"
        title="照版面 / 連結順序合併加編號,只取標題與筆記、不含原文區,貼進 Word 直接用"
        onClick={run(() => copyNotes(ids))}
      />
      <MenuItem
        icon={<IconAi />}
        label="摘要成一張卡"
        dataAi="summarize"
        disabled={!ready}
        title={ready ? `用 AI 摘要這 ${n} 張卡的共同主題,生成一張新卡` : aiUnavailableHint()}
        onClick={run(() => summarizeSelection(ids))}
      />
      <Divider />
      <SectionLabel>匯出</SectionLabel>
      <MenuItem
        icon={<IconDoc />}
        label="合併成一個檔(.md / .txt)"
        title="照版面 / 連結順序合成一個檔(含原文區),標題自動加流水號"
        onClick={run(() => exportMerged(ids))}
      />
      <MenuItem
        icon={<IconDoc />}
        label={`PDF(${n} 頁)`}
        onClick={run(() =>
          reportExport(
            () => exportCardsAsPdf(ids),
            () => `已匯出 ${n} 頁 PDF`,
            EXPORT_LOG,
          ),
        )}
      />
      <MenuItem
        icon={<IconFolder />}
        label="每卡一個 .md(資料夾)"
        title="每張卡各存一個 .md,放進你選的資料夾"
        onClick={run(() =>
          reportExport(
            () => exportSelectedCardsAsSeparateFiles(ids),
            () => `已匯出 ${n} 個 .md`,
            EXPORT_LOG,
          ),
        )}
      />
      <MenuItem
        icon={<IconImage />}
        label="每卡一張 PNG"
        onClick={run(() =>
          reportExport(
            () => exportCardsAsPng(ids),
            () => `已匯出 ${n} 張 PNG`,
            EXPORT_LOG,
          ),
        )}
      />
      <Divider />
      <SectionLabel>標記</SectionLabel>
      <TagField ids={ids} onClose={onClose} />
      <ColorSwatchRow
        className="vellora-context-menu-colors"
        onPick={(color) => {
          colourCards(ids, color);
          onClose();
        }}
      />
      <Divider />
      <MenuItem
        icon={<IconTrash />}
        label={`刪除 ${n} 張卡`}
        shortcut="Del"
        danger
        onClick={run(() => {
          deleteCards(ids);
          useSelectionStore.getState().clear();
        })}
      />
    </>
  );
}
