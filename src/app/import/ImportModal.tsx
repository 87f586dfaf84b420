// The one dialog through which Markdown enters the card box: pick a source, preview what would be
// imported and skipped, confirm. New cards go to the card library only, never onto the board.
import { useEffect, useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { finalizeImport, type ImportReport } from '../../import/dedupeAndReport';
import {
  parseFiles,
  parseFolder,
  parseHeptabaseOrObsidian,
  parsePastedMarkdown,
  type ParseResult,
} from '../../import/parsers';
import { useCardStore } from '../../store/cardStore';
import type { Card } from '../../store/types';
import { useDialogStore } from '../../lib/notify';
import { useUiStore } from '../../store';
import './importModal.css';

type Tab = 'paste' | 'files' | 'folder' | 'vault';
const PREVIEW_UNITS = 400;

interface Preview {
  cards: Card[];
  report: ImportReport;
}

const TABS: ReadonlyArray<{ id: Tab; label: ReactNode }> = [
  { id: 'paste', label: '貼上 Markdown' },
  { id: 'files', label: '選 .md 檔' },
  { id: 'folder', label: '整個資料夾' },
  {
    id: 'vault',
    label: (
      <>
        Heptabase / Obsidian <span className="vellora-import-experimental">實驗</span>
      </>
    ),
  },
];

/** Shows the import dialog while the interface store says so; a fresh dialog each time it opens. */
export function ImportModal() {
  const open = useUiStore((s) => s.importOpen);
  return open ? <ImportDialog /> : null;
}

function ImportDialog() {
  const [tab, setTab] = useState<Tab>('paste');
  const [pasted, setPasted] = useState('');
  const [pathAsTag, setPathAsTag] = useState(true);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [busy, setBusy] = useState(false);
  const [chosen, setChosen] = useState<File[]>([]);
  const mounted = useRef(true);

  const close = () => useUiStore.getState().setImportOpen(false);

  useEffect(() => {
    mounted.current = true;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || useDialogStore.getState().confirms.length > 0) return;
      event.preventDefault();
      close();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      mounted.current = false;
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const switchTab = (next: Tab) => {
    // Each tab has its own input; the choice of the one left behind is lost with it.
    setChosen([]);
    setTab(next);
  };

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    setChosen([...(event.target.files ?? [])]);
    setPreview(null);
  };

  const parse = (): ParseResult | Promise<ParseResult> => {
    switch (tab) {
      case 'paste':
        return parsePastedMarkdown(pasted);
      case 'files':
        return parseFiles(chosen);
      case 'folder':
        return parseFolder(chosen, { pathAsTag });
      case 'vault':
        return parseHeptabaseOrObsidian(chosen, { pathAsTag });
    }
  };

  const runPreview = async () => {
    setBusy(true);
    try {
      const { cards, warnings } = await parse();
      const result = finalizeImport(cards, warnings, useCardStore.getState().cards.values());
      if (mounted.current) setPreview(result);
    } catch (error) {
      console.warn('[import] 預覽失敗', error);
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const runImport = () => {
    if (!preview || preview.cards.length === 0) return;
    useCardStore.getState().addManyCards(preview.cards);
    const ui = useUiStore.getState();
    ui.setImportOpen(false);
    ui.setLeftPanelTab('library');
    ui.setLeftPanelOpen(true);
  };

  const pathOption = (label: string) => (
    <label className="vellora-import-checkbox">
      <input
        type="checkbox"
        checked={pathAsTag}
        onChange={(event) => {
          setPathAsTag(event.target.checked);
          setPreview(null);
        }}
      />
      {label}
    </label>
  );

  const folderInput = (
    <input
      key={tab}
      className="vellora-import-pick"
      type="file"
      multiple
      // React passes unknown lower-case attributes through; this one makes it a folder input.
      {...{ webkitdirectory: '' }}
      onChange={choose}
      aria-label="選擇資料夾"
    />
  );

  return (
    <div
      className="vellora-import-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="vellora-import-modal" role="dialog" aria-modal="true" aria-labelledby="vellora-import-title">
        <div className="vellora-import-header">
          <h2 id="vellora-import-title">匯入卡片(只進卡片庫)</h2>
          <button type="button" className="vellora-sidebar-close" onClick={close} aria-label="關閉">
            ×
          </button>
        </div>
        <div className="vellora-import-tabs" role="tablist">
          {TABS.map(({ id, label }) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={`vellora-sidebar-tab${tab === id ? ' is-active' : ''}`}
              onClick={() => switchTab(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="vellora-import-body">
          {tab === 'paste' && (
            <>
              <p className="vellora-import-hint">
                用 <code>---</code> 分隔線拆卡;沒有的話以 <code>#</code> 標題切;都沒有就整段一張卡。
              </p>
              <textarea
                className="vellora-import-textarea"
                placeholder="把 markdown 貼進這裡…"
                value={pasted}
                onChange={(event) => {
                  setPasted(event.target.value);
                  setPreview(null);
                }}
              />
            </>
          )}
          {tab === 'files' && (
            <>
              <input
                key="files"
                className="vellora-import-pick"
                type="file"
                multiple
                accept=".md,.markdown,.txt"
                onChange={choose}
                aria-label="選擇檔案"
              />
              <p className="vellora-import-hint">每個檔變一張卡。沒有 # 標題的會用檔名當 H1。</p>
            </>
          )}
          {tab === 'folder' && (
            <>
              {folderInput}
              {pathOption('把子資料夾路徑當 tag 加到 md 末尾')}
            </>
          )}
          {tab === 'vault' && (
            <>
              <p className="vellora-import-hint">
                請先把 Heptabase 匯出的 zip 解壓,或選 Obsidian vault 資料夾。 目前只解析 .md 檔,Heptabase 的白板位置 /
                連線資訊還沒支援。
              </p>
              {folderInput}
              {pathOption('把資料夾路徑當 tag')}
            </>
          )}
          {preview && <PreviewPanel preview={preview} />}
        </div>
        <div className="vellora-import-footer">
          <button type="button" onClick={close}>
            取消
          </button>
          <button type="button" onClick={() => void runPreview()} disabled={busy}>
            {busy ? '解析中…' : '預覽'}
          </button>
          <button
            type="button"
            className="is-primary"
            onClick={runImport}
            disabled={!preview || preview.cards.length === 0}
          >
            匯入到卡片庫
          </button>
        </div>
      </div>
    </div>
  );
}

function PreviewPanel({ preview: { cards, report } }: { preview: Preview }) {
  const first = cards[0];
  return (
    <div className="vellora-import-preview">
      <div className="vellora-import-report">
        <strong>會匯入 {report.toImport} 張卡</strong>
        {report.duplicates > 0 && <span className="vellora-import-chip">重複略過 {report.duplicates}</span>}
        {report.empties > 0 && <span className="vellora-import-chip">空白略過 {report.empties}</span>}
        {report.warnings > 0 && <span className="vellora-import-chip warn">編碼警告 {report.warnings}</span>}
      </div>
      {report.records.length > 0 && (
        <details className="vellora-import-report-details">
          <summary>看略過 / 警告明細({report.records.length})</summary>
          <ul>
            {report.records.map((record, i) => (
              <li key={i}>
                <b>{record.name}</b> — {record.reason}
              </li>
            ))}
          </ul>
        </details>
      )}
      {first && (
        <>
          <div className="vellora-import-preview-label">第一張預覽:</div>
          <pre className="vellora-import-preview-card">{first.md.slice(0, PREVIEW_UNITS)}</pre>
        </>
      )}
    </div>
  );
}
