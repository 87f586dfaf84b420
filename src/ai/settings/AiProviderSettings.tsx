// The "AI 供應商" settings page: engine choice, the chosen engine's panel and, below them, what the settings
// dialog adds (the voice group, which itself builds on the AI settings).
import '../aiPanel.css';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { isDesktopHost } from '../../platform';
import { cutUnits, IconCheck, IconConnection, IconCopy, IconDownload } from '../../lib';
import { DEFAULT_OPENAI_BASE_URL, useAiSettings, type AiProvider } from '../aiSettings';
import { testClaudeConnection, testCodexConnection } from '../cliBridge';
import { fetchModelList, testOpenAiConnection } from '../openaiBridge';
import { ModelList } from './ModelList';

const REPLY_MAX = 60;
const COPIED_MS = 1500;

const ENGINES: { title: string; sub: string; provider: AiProvider }[] = [
  { title: 'Claude Code', sub: '本機 claude CLI(Max / Pro 訂閱)', provider: 'claude-cli' },
  { title: 'Codex', sub: '本機 codex CLI(ChatGPT 訂閱)', provider: 'codex-cli' },
  { title: '自訂 API', sub: '自填端點,支援 DeepSeek 等', provider: 'openai' },
];

export const CLI_INFO = {
  claude: {
    word: 'claude',
    install: 'npm i -g @anthropic-ai/claude-code',
    login: 'claude',
    hint: '照指示登入你的 Anthropic 帳號(Pro / Max 訂閱或 API 額度)',
    test: testClaudeConnection,
  },
  codex: {
    word: 'codex',
    install: 'npm i -g @openai/codex',
    login: 'codex login',
    hint: '照指示登入你的 ChatGPT 帳號(Plus / Pro 訂閱)',
    test: testCodexConnection,
  },
} as const;

export const PRESETS: { label: string; url: string; note?: string }[] = [
  { label: 'OpenAI', url: DEFAULT_OPENAI_BASE_URL },
  { label: 'DeepSeek', url: 'https://api.deepseek.com/v1' },
  { label: 'Groq', url: 'https://api.groq.com/openai/v1' },
  { label: 'OpenRouter', url: 'https://openrouter.ai/api/v1' },
  { label: 'Ollama(本機)', url: 'http://localhost:11434/v1', note: 'key 隨便填' },
];

/** A setter that does nothing once the panel has closed, so a late result shows nowhere. */
function useWhileShown() {
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  return (apply: () => void) => {
    if (shown.current) apply();
  };
}

function failureText(error: unknown): string {
  return `失敗:${error instanceof Error ? error.message : String(error)}`;
}

function TestButton({ busy, disabled, onClick }: { busy: boolean; disabled: boolean; onClick: () => void }) {
  return (
    <button type="button" className="vellora-settings-btn" disabled={disabled || busy} onClick={onClick}>
      <IconConnection /> {busy ? '測試中…' : '測試連線'}
    </button>
  );
}

function CliProviderPanel({ tool }: { tool: keyof typeof CLI_INFO }) {
  const info = CLI_INFO[tool];
  const desktop = isDesktopHost();
  const codexModel = useAiSettings((s) => s.codexModel);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState('');
  const [copied, setCopied] = useState(false);
  const whileShown = useWhileShown();

  const copy = () => {
    navigator.clipboard.writeText(info.install).then(
      () => {
        whileShown(() => setCopied(true));
        setTimeout(() => whileShown(() => setCopied(false)), COPIED_MS);
      },
      () => {},
    );
  };
  const test = () => {
    setResult('');
    setBusy(true);
    info
      .test()
      .then(
        (reply) => whileShown(() => setResult(`${info.word} 可用,回覆:「${cutUnits(reply, REPLY_MAX)}」`)),
        (error: unknown) => whileShown(() => setResult(failureText(error))),
      )
      .finally(() => whileShown(() => setBusy(false)));
  };

  return (
    <div className="vellora-ai-settings-panel">
      <p className="vellora-import-hint">
        呼叫這台電腦上的 <code>{info.word}</code> 指令,用你已登入的訂閱身分, 不用另外填 API key。
        {desktop ? null : <span className="vellora-settings-error"> (僅桌面版可用,目前是瀏覽器版)</span>}
      </p>
      <p className="vellora-ai-settings-steps-title">第一次用要先在這台電腦把它準備好:</p>
      <ol className="vellora-ai-settings-steps">
        <li>
          裝 Node.js(<code>https://nodejs.org</code>)
        </li>
        <li>
          開終端機,貼上這行安裝:
          <div className="vellora-ai-settings-install">
            <code className="vellora-settings-code">{info.install}</code>
            <button type="button" className="vellora-settings-btn is-small" onClick={copy}>
              {copied ? <IconCheck /> : <IconCopy />}
              {copied ? '已複製' : '複製'}
            </button>
          </div>
        </li>
        <li>
          打 <code>{info.login}</code>,{info.hint}
        </li>
        <li>回來按下面「測試連線」確認</li>
      </ol>
      {tool === 'codex' ? (
        <label className="vellora-settings-label">
          模型名稱(選填,留空用 codex 預設)
          <input
            className="vellora-settings-field"
            placeholder="留空即可;要指定再填,照 OpenAI 文件"
            spellCheck={false}
            value={codexModel}
            onChange={(e) => useAiSettings.getState().update({ codexModel: e.target.value })}
          />
        </label>
      ) : null}
      <div className="vellora-ai-settings-row">
        <TestButton busy={busy} disabled={!desktop} onClick={test} />
        {desktop ? null : <span className="vellora-settings-error">瀏覽器版沒有 CLI 可測,請用桌面版</span>}
        {result !== '' ? <span className="vellora-import-hint vellora-ai-settings-result">{result}</span> : null}
      </div>
      <p className="vellora-import-hint">用的是你自己帳號的額度,Tavik不經手你的登入或 key。</p>
    </div>
  );
}

function ModelPicker() {
  const model = useAiSettings((s) => s.openaiModel);
  const [busy, setBusy] = useState(false);
  const [ids, setIds] = useState<string[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const whileShown = useWhileShown();
  const fetchList = () => {
    setError(null);
    setBusy(true);
    fetchModelList()
      .then(
        (list) => whileShown(() => setIds(list)),
        (failure: unknown) =>
          whileShown(() => {
            setIds(null);
            setError(failureText(failure));
          }),
      )
      .finally(() => whileShown(() => setBusy(false)));
  };
  return (
    <div className="vellora-ai-settings-models">
      <button type="button" className="vellora-settings-btn" disabled={busy} onClick={fetchList}>
        <IconDownload /> {busy ? '抓取中…' : '抓取模型清單'}
      </button>
      {ids ? (
        <>
          <p className="vellora-import-hint">{`端點目前提供 ${ids.length} 個模型,點一下帶入`}</p>
          <ModelList ids={ids} chosen={model} onPick={(id) => useAiSettings.getState().update({ openaiModel: id })} />
        </>
      ) : null}
      {error !== null ? <p className="vellora-import-hint vellora-ai-settings-result">{error}</p> : null}
    </div>
  );
}

function OpenAiSettingsPanel() {
  const { openaiBaseUrl, openaiApiKey, openaiModel, keyStoreError, update } = useAiSettings();
  const [reveal, setReveal] = useState(false);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState('');
  const whileShown = useWhileShown();
  const preset = PRESETS.find((p) => p.url === openaiBaseUrl);
  const test = () => {
    setResult('');
    setBusy(true);
    testOpenAiConnection()
      .then(
        (reply) => whileShown(() => setResult(`連線成功,模型回覆:「${cutUnits(reply, REPLY_MAX)}」`)),
        (error: unknown) => whileShown(() => setResult(failureText(error))),
      )
      .finally(() => whileShown(() => setBusy(false)));
  };
  return (
    <div className="vellora-ai-settings-panel">
      <div className="vellora-settings-chips">
        {PRESETS.map((p) => (
          <button
            key={p.label}
            type="button"
            className={`vellora-settings-chip${p === preset ? ' is-active' : ''}`}
            onClick={() => update({ openaiBaseUrl: p.url })}
          >
            {p.label}
          </button>
        ))}
      </div>
      <label className="vellora-settings-label">
        Base URL
        <input
          className="vellora-settings-field"
          placeholder={DEFAULT_OPENAI_BASE_URL}
          spellCheck={false}
          value={openaiBaseUrl}
          onChange={(e) => update({ openaiBaseUrl: e.target.value })}
        />
      </label>
      <label className="vellora-settings-label">
        {`API Key${preset?.note ? `(${preset.note})` : ''}`}
        <span className="vellora-ai-settings-row">
          <input
            className="vellora-settings-field"
            type={reveal ? 'text' : 'password'}
            placeholder="sk-..."
            autoComplete="off"
            spellCheck={false}
            value={openaiApiKey}
            onChange={(e) => update({ openaiApiKey: e.target.value })}
          />
          <button type="button" className="vellora-settings-btn is-small" onClick={() => setReveal(!reveal)}>
            {reveal ? '隱藏' : '顯示'}
          </button>
        </span>
      </label>
      {keyStoreError !== null ? <p className="vellora-settings-error">{keyStoreError}</p> : null}
      <label className="vellora-settings-label">
        模型名稱(各家不同,可以直接抓端點現行清單)
        <input
          className="vellora-settings-field"
          placeholder="照廠商文件填,或按下面「抓取模型清單」"
          spellCheck={false}
          value={openaiModel}
          onChange={(e) => update({ openaiModel: e.target.value })}
        />
      </label>
      <ModelPicker />
      <div className="vellora-ai-settings-row">
        <TestButton busy={busy} disabled={openaiApiKey.trim() === '' || openaiModel.trim() === ''} onClick={test} />
        {result !== '' ? <span className="vellora-import-hint vellora-ai-settings-result">{result}</span> : null}
      </div>
      <p className="vellora-import-hint">
        {
          'Key 只留在這台電腦的這位使用者身上,存在系統受保護的金鑰庫裡。建議填可隨時撤銷、有額度上限的 key。它不會寫進卡片資料夾,所以不會被雲端同步 或備份帶走;換電腦要重填。問 AI 時,你的問題與相關卡片內容會送到上面填的端點。'
        }
      </p>
    </div>
  );
}

export function AiProviderSettings({ children }: { children?: ReactNode }) {
  const provider = useAiSettings((s) => s.provider);
  return (
    <div className="vellora-ai-settings">
      <section className="vellora-settings-group">
        <h3>AI 引擎</h3>
        <div className="vellora-settings-options" role="radiogroup">
          {ENGINES.map((engine) => (
            <label
              key={engine.provider}
              className={`vellora-settings-option${engine.provider === provider ? ' is-active' : ''}`}
            >
              <input
                type="radio"
                name="ai-provider"
                checked={engine.provider === provider}
                onChange={() => useAiSettings.getState().update({ provider: engine.provider })}
              />
              <span className="vellora-settings-option-title">{engine.title}</span>
              <span className="vellora-settings-option-sub">{engine.sub}</span>
            </label>
          ))}
        </div>
        {provider === 'openai' ? (
          <OpenAiSettingsPanel />
        ) : (
          <CliProviderPanel key={provider} tool={provider === 'codex-cli' ? 'codex' : 'claude'} />
        )}
      </section>
      {children}
    </div>
  );
}
