// The one dialog through which Markdown enters the card box: pick a source, preview what would be
// imported and skipped, confirm. New cards go to the card library only, never onto the board.
import { useEffect, useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import {
  finalizeImport,
  type ImportRecord,
  type ImportReport,
  parseFiles,
  parseFolder,
  parseHeptabaseOrObsidian,
  parsePastedMarkdown,
  type ParseResult,
  type PickedFile,
} from '../../import';
import { isDesktopHost, pickImportFolder } from '../../platform';
import { useCardStore, type Card } from '../../store';
import { useDialogStore, IconClose } from '../../lib';
import { useUiStore } from '../../session';
import './importModal.css';

type Tab = 'paste' | 'files' | 'folder' | 'vault';
const PREVIEW_UNITS = 400;

interface Preview {
  cards: Card[];
  report: ImportReport;
}

/** What a file tab holds: the files, those its picker already left out, and the line that says so. */
interface Choice {
  files: PickedFile[];
  skipped: ImportRecord[];
  summary: string;
  release?: () => void;
}

const FOLDER_EXTENSIONS = ['md', 'markdown'];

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
  const [choice, setChoiceState] = useState<Choice | null>(null);
  const [picking, setPicking] = useState(false);
  const [pickError, setPickError] = useState('');
  const mounted = useRef(true);
  const held = useRef<Choice | null>(null);

  // A folder picked through the host stays readable only while the dialog holds it.
  const setChoice = (next: Choice | null) => {
    held.current?.release?.();
    held.current = next;
    setChoiceState(next);
    setPickError('');
  };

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
      held.current?.release?.();
      held.current = null;
    };
  }, []);

  const switchTab = (next: Tab) => {
    // Each tab has its own input; the choice of the one left behind is lost with it.
    setChoice(null);
    setTab(next);
  };

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])];
    // A folder input gives each file its path under the picked folder's parent; a file input none.
    const folder = (files[0]?.webkitRelativePath || '').split('/')[0];
    const summary = folder ? `已選「${folder}」:${files.length} 個檔案` : `已選 ${files.length} 個檔案`;
    setChoice({ files, skipped: [], summary: files.length > 0 ? summary : '' });
    setPreview(null);
  };

  const pickThroughHost = async () => {
    setPicking(true);
    try {
      const folder = await pickImportFolder('選擇要匯入的資料夾', FOLDER_EXTENSIONS);
      if (!mounted.current) {
        folder?.release();
        return;
      }
      if (!folder) return;
      const skipped = folder.skipped.map(({ path, reason, files }) => ({ name: path, reason, files }));
      setChoice({
        files: folder.files,
        skipped,
        summary: `已選「${folder.name}」:${folder.files.length} 個 Markdown 檔`,
        release: folder.release,
      });
      setPreview(null);
    } catch (error) {
      if (mounted.current) setPickError(error instanceof Error ? error.message : String(error));
    } finally {
      if (mounted.current) setPicking(false);
    }
  };

  const parse = (): ParseResult | Promise<ParseResult> => {
    switch (tab) {
      case 'paste':
        return parsePastedMarkdown(pasted);
      case 'files':
        return parseFiles(choice?.files ?? []);
      case 'folder':
        return parseFolder(choice?.files ?? [], { pathAsTag });
      case 'vault':
        return parseHeptabaseOrObsidian(choice?.files ?? [], { pathAsTag });
    }
  };

  const runPreview = async () => {
    setBusy(true);
    try {
      const { cards, warnings, unread } = await parse();
      const skipped = tab === 'paste' ? [] : [...(choice?.skipped ?? []), ...unread];
      const result = finalizeImport(cards, warnings, useCardStore.getState().cards.values(), skipped);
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

  const folderPicker = isDesktopHost() ? (
    <Picker
      label={picking ? '讀取資料夾…' : '選擇資料夾…'}
      disabled={picking}
      onPick={() => void pickThroughHost()}
      summary={pickError || choice?.summary || '尚未選擇資料夾'}
      failed={pickError !== ''}
    />
  ) : (
    <Picker label="選擇資料夾…" summary={choice?.summary || '尚未選擇資料夾'}>
      <input
        key={tab}
        type="file"
        multiple
        hidden
        // React passes unknown lower-case attributes through; this one makes it a folder input.
        {...{ webkitdirectory: '' }}
        onChange={choose}
        aria-label="選擇資料夾"
      />
    </Picker>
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
            <IconClose />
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
              <Picker label="選擇檔案…" summary={choice?.summary || '尚未選擇檔案'}>
                <input
                  key="files"
                  type="file"
                  multiple
                  hidden
                  accept=".md,.markdown,.txt"
                  onChange={choose}
                  aria-label="選擇檔案"
                />
              </Picker>
              <p className="vellora-import-hint">每個檔變一張卡。沒有 # 標題的會用檔名當 H1。</p>
            </>
          )}
          {tab === 'folder' && (
            <>
              {folderPicker}
              {pathOption('把子資料夾路徑當 tag 加到 md 末尾')}
            </>
          )}
          {tab === 'vault' && (
            <>
              <p className="vellora-import-hint">
                請先把 Heptabase 匯出的 zip 解壓,或選 Obsidian vault 資料夾。 目前只解析 .md 檔,Heptabase 的白板位置 /
                連線資訊還沒支援。
              </p>
              {folderPicker}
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

/**
 * A button in the user's language in place of the web view's own file input, which would show its
 * label in the system's: the hidden input given as a child is opened by the button, otherwise onPick runs.
 */
function Picker({
  label,
  summary,
  onPick,
  disabled = false,
  failed = false,
  children,
}: {
  label: string;
  summary: string;
  onPick?: () => void;
  disabled?: boolean;
  failed?: boolean;
  children?: ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  const open = onPick ?? (() => box.current?.querySelector('input')?.click());
  return (
    <div className="vellora-import-pick" ref={box}>
      <button type="button" onClick={open} disabled={disabled}>
        {label}
      </button>
      <span className={failed ? 'is-error' : undefined}>{summary}</span>
      {children}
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
        {report.unreadFiles > 0 && <span className="vellora-import-chip warn">檔案略過 {report.unreadFiles}</span>}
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
