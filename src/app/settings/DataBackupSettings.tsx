import { useEffect, useState } from 'react';
import { chooseDataFolder, getEffectiveDataDir, isUsingCustomDir, resetDataFolder, messageOf } from '../../persistence';
import { isDesktopHost } from '../../platform';
import { exportBackup, importBackup } from '../dataBackup';
import { appConfirm } from '../../lib';

type Running = 'choose' | 'export' | 'import' | null;

const RELOAD_AFTER_MS = 600;

function reloadSoon(): void {
  setTimeout(() => window.location.reload(), RELOAD_AFTER_MS);
}

/** The message for a result whose reason is worth showing; a cancelled chooser shows nothing. */
function failure(reason: string | undefined): string | null {
  return reason && reason !== '已取消' ? `失敗:${reason}` : null;
}

export function DataBackupSettings() {
  const desktop = isDesktopHost();
  const [folder, setFolder] = useState(desktop ? '(載入中…)' : '(瀏覽器版無法顯示路徑)');
  const [custom, setCustom] = useState(false);
  const [running, setRunning] = useState<Running>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    if (!desktop) return;
    let live = true;
    getEffectiveDataDir().then(
      (dir) => {
        if (!live) return;
        setFolder(dir);
        setCustom(isUsingCustomDir());
      },
      () => live && setFolder('(讀取失敗)'),
    );
    return () => {
      live = false;
    };
  }, [desktop]);

  const busy = !desktop || running !== null;

  const choose = async () => {
    setMessage(null);
    setRunning('choose');
    try {
      const result = await chooseDataFolder();
      if (result.ok && result.changed) {
        setMessage('已切換,重新載入中…');
        reloadSoon();
      } else if (!result.ok) setMessage(failure(result.reason));
      else if (result.reason) setMessage(result.reason);
    } catch (error) {
      setMessage(`失敗:${messageOf(error)}`);
    } finally {
      setRunning(null);
    }
  };

  const reset = () => {
    if (resetDataFolder().changed) {
      setMessage('已改回預設位置,重新載入中…');
      reloadSoon();
    } else setMessage('目前已經是預設位置');
  };

  const exportZip = async () => {
    setMessage(null);
    setRunning('export');
    try {
      const result = await exportBackup();
      setMessage(result.ok ? '備份已匯出' : failure(result.reason));
    } catch (error) {
      setMessage(`失敗:${messageOf(error)}`);
    } finally {
      setRunning(null);
    }
  };

  const restore = async () => {
    setMessage(null);
    const sure = await appConfirm('匯入備份會「覆蓋」目前所有卡片與白板,確定?', { title: '還原備份', danger: true });
    if (!sure) return;
    setRunning('import');
    try {
      const result = await importBackup();
      // The restore reloads the page itself; a second reload here could cut its own short.
      if (result.ok) setMessage('還原完成,重新載入中…');
      else setMessage(failure(result.reason));
    } catch (error) {
      setMessage(`失敗:${messageOf(error)}`);
    } finally {
      setRunning(null);
    }
  };

  return (
    <div className="vellora-data-settings">
      {!desktop && <p className="vellora-import-hint">資料夾位置與備份還原是桌面版功能,請用Tavik桌面 app 操作。</p>}
      <section className="vellora-settings-group">
        <h3>資料夾位置(雲端同步)</h3>
        <p className="vellora-import-hint">
          把資料夾指到 Google Drive / Dropbox / OneDrive 的同步資料夾,兩台電腦開同一份、
          檔案永遠一致。換新位置時,目前資料會自動複製過去;若新位置已有資料則直接讀取。
          <br />
          提醒:同一時間只在一台電腦編輯,避免雲端同步衝突。
        </p>
        <div className="vellora-settings-code vellora-data-folder">
          目前:{folder}
          {custom ? '（自訂）' : '（預設）'}
        </div>
        <div className="vellora-settings-buttons">
          <button type="button" className="vellora-settings-btn" disabled={busy} onClick={() => void choose()}>
            {running === 'choose' ? '處理中…' : '選擇資料夾…'}
          </button>
          <button type="button" className="vellora-settings-btn" disabled={busy || !custom} onClick={reset}>
            改回預設
          </button>
        </div>
      </section>
      <hr className="vellora-settings-divider" />
      <section className="vellora-settings-group">
        <h3>備份 / 還原(單一檔案)</h3>
        <p className="vellora-import-hint">
          匯出成一個 .zip(含卡片內文 + 白板位置 + 連結 + 群組),換電腦時匯入就原樣回來。 適合離線保險或不想用雲端同步時。
        </p>
        <div className="vellora-settings-buttons">
          <button type="button" className="vellora-settings-btn" disabled={busy} onClick={() => void exportZip()}>
            {running === 'export' ? '匯出中…' : '匯出備份 .zip'}
          </button>
          <button type="button" className="vellora-settings-btn" disabled={busy} onClick={() => void restore()}>
            {running === 'import' ? '還原中…' : '匯入備份…'}
          </button>
        </div>
      </section>
      {message && <p className="vellora-import-hint vellora-data-message">{message}</p>}
    </div>
  );
}
