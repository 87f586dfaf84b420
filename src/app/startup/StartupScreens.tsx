import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';

export const ROOT_ELEMENT_ID = 'vellora-canvas-root';

const centredColumn: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
};

/** `brand` is the product's brand lockup at size 44. */
export function LoadingScreen({ brand }: { brand?: ReactNode }) {
  return (
    <div id={ROOT_ELEMENT_ID} style={{ ...centredColumn, gap: 16, color: 'var(--vl-accent)' }}>
      {brand}
      <div style={{ fontSize: 'var(--fs-body)', opacity: 0.7 }}>載入中…</div>
    </div>
  );
}

export interface InitErrorScreenProps {
  message: string;
  onRetry: () => void;
  /** Answers the data folder to show under the error. */
  getDataDir: () => Promise<string>;
  brand?: ReactNode;
}

const narrowBlock: CSSProperties = { fontSize: 'var(--fs-small)', maxWidth: 520, textAlign: 'center' };

export function InitErrorScreen({ message, onRetry, getDataDir, brand }: InitErrorScreenProps) {
  const [dataDir, setDataDir] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    getDataDir()
      .then((dir) => live && setDataDir(dir))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [getDataDir]);

  return (
    <div id={ROOT_ELEMENT_ID} style={{ ...centredColumn, gap: 12, color: 'var(--ko-text-2)' }}>
      {brand}
      <div style={{ fontSize: 'var(--fs-body)', color: 'var(--ko-text)' }}>啟動失敗</div>
      <div style={{ ...narrowBlock, lineHeight: 1.7, wordBreak: 'break-all', userSelect: 'text' }}>
        <div>{message}</div>
        {dataDir !== null && <div style={{ marginTop: 6 }}>資料夾:{dataDir}</div>}
      </div>
      <div style={{ ...narrowBlock, opacity: 0.8 }}>
        卡片是純文字檔,內容仍在磁碟上。常見原因:資料夾被同步軟體鎖住、權限不足。
      </div>
      <button
        type="button"
        onClick={onRetry}
        style={{
          marginTop: 8,
          padding: '6px 20px',
          fontSize: 'var(--fs-body)',
          borderRadius: 6,
          border: '1px solid var(--ko-border-strong)',
          background: 'var(--ko-surface)',
          color: 'var(--ko-text)',
          cursor: 'pointer',
        }}
      >
        重試
      </button>
    </div>
  );
}
